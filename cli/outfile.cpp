// SPDX-License-Identifier: MIT
#include "cli/outfile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/failure.h"

namespace zx::cli {

namespace {

// The temporary file being written, for the signal handler. One file is
// written at a time.
char g_temp[4096];
volatile sig_atomic_t g_havetemp = 0;
volatile sig_atomic_t g_lineopen = 0;

void settemp(const std::string& path) {
  g_havetemp = 0;
  if (path.size() < sizeof g_temp) {
    std::memcpy(g_temp, path.c_str(), path.size() + 1);
    g_havetemp = 1;
  }
}

void cleartemp() { g_havetemp = 0; }

// The signals whose handler removes the temporary file.
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

// Those signals held back on this thread while a temporary file comes into
// being and its name reaches the handler: one falling between the two would
// leave the file behind. A file is created before its picture's threads
// start, so this thread is the only one then.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : kCleanupSignals) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t old_;
};

void onsignal(int sig) {
  if (g_havetemp) ::unlink(g_temp);
  if (g_lineopen && ::write(2, "\n", 1) < 0) {
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

mode_t creationmode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string why() { return std::strerror(errno); }

}  // namespace

void setlineopen(bool open) { g_lineopen = open; }

void installsignalcleanup() {
  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCleanupSignals) ::sigaction(sig, &sa, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

OutFile::OutFile(const std::string& path, bool replace) : path_(path), replace_(replace) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // room for the marks within a name's 255 bytes
  std::string templ = dir + "." + base + ".XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  int fd;
  {
    const HeldSignals held;
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd >= 0) settemp(buf.data());
  }
  if (fd < 0) writefailed("cannot create a file in " + (dir.empty() ? std::string(".") : dir) + ": " + why());
  temp_ = buf.data();
  // Another descriptor of the same open file keeps the lock past the
  // stream's close, up to the rename.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::fchmod(fd, creationmode());
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const std::string err = why();
    ::close(fd);
    discard();
    writefailed("cannot write " + path_ + ": " + err);
  }
}

OutFile::~OutFile() { discard(); }

void OutFile::discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) {
    // Gone before the handler forgets it, so that no signal finds it in
    // between.
    ::unlink(temp_.c_str());
    cleartemp();
    temp_.clear();
  }
  unlock();
}

void OutFile::unlock() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

void OutFile::finish() { settle(false); }

bool OutFile::finishunlesstaken() { return settle(true); }

bool OutFile::settle(bool keeptaken) {
  std::string err;
  bool taken = false;
  if (std::fflush(file_) != 0 || std::ferror(file_)) err = why();
  if (err.empty() && ::fsync(::fileno(file_)) != 0) err = why();
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (err.empty() && closed != 0) err = why();
  if (err.empty()) {
    int r;
    if (replace_) {
      r = ::rename(temp_.c_str(), path_.c_str());
    } else {
      r = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
      if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: a hard link fails
        // just the same when the name is taken.
        r = ::link(temp_.c_str(), path_.c_str());
        if (r == 0) ::unlink(temp_.c_str());
      }
    }
    taken = r != 0 && errno == EEXIST;
    if (r != 0 && !(taken && keeptaken))
      err = taken ? std::string("it exists now (use --force to replace it)") : why();
  }
  if (taken && keeptaken && err.empty()) {
    discard();
    return false;
  }
  if (!err.empty()) {
    discard();
    writefailed("cannot write " + path_ + ": " + err);
  }
  cleartemp();
  temp_.clear();
  unlock();
  return true;
}

}  // namespace zx::cli
