// SPDX-License-Identifier: MIT
#include "soakkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gif_lib.h>
#include <png.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/pcfixture.h"
#include "tests/support/runbinary.h"

// Starts the program under test as a child process, collects what it writes, and checks the
// pictures it leaves behind. A run goes from environment and pipes through fork and the child's
// set-up to a poll loop that fills the result until the streams end or time runs out, and then to
// the exit status. The remaining helpers deal with files and folders, split a stream of
// screenshots, and compare a GIF with a screenshot pixel by pixel.
extern char** environ;

namespace soak {

const char* binary() { return ZX_BINARY; }

std::string scratch() {
  // The tests' own scratch folder, removed when the process ends.
  const std::string dir = zxtest::makeScratchDir();
  chmod(dir.c_str(), 0755);
  return dir;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A directory that cannot be opened gives an empty list. Sorting matters because readdir promises
// no order.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void removeTree(const std::string& dir) {
  for (const std::string& n : listDir(dir)) {
    const std::string p = dir + "/" + n;
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory is unlinked and its target is
    // left alone.
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // Without read and search permission an ordinary user could not list or empty the folder,
      // and the rmdir at the end of the nested call would fail.
      chmod(p.c_str(), 0755);
      removeTree(p);
    } else {
      unlink(p.c_str());
    }
  }
  rmdir(dir.c_str());
}

bool canDropToNobody() {
  if (geteuid() != 0) return false;
  const passwd* pw = getpwnam("nobody");
  if (!pw) return false;
  // The binary and the fonts must be reachable for that user; a quick child
  // tells whether setuid is allowed in this container at all.
  pid_t pid = fork();
  if (pid == 0) {
    // The group goes first: once setuid has given up root, setgid would be refused.
    if (setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0) _exit(1);
    _exit(access(ZX_BINARY, X_OK) == 0 ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

namespace {

// The monotonic clock keeps a deadline steady when the system time is changed.
double nowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace

ChildResult run(const Child& c) {
  int outp[2], errp[2], fd3p[2] = {-1, -1};
  if (pipe(outp) != 0 || pipe(errp) != 0) throw std::runtime_error("pipe failed");
  if (c.captureFd3 && pipe(fd3p) != 0) throw std::runtime_error("pipe failed");

  std::vector<std::string> envs;
  // Names are compared up to and including the '=', so an added TERM=x replaces TERM=y but leaves
  // TERMINFO=z alone.
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    bool replaced = false;
    for (const std::string& add : c.env)
      if (kv.substr(0, kv.find('=') + 1) == add.substr(0, add.find('=') + 1)) replaced = true;
    if (!replaced) envs.push_back(kv);
  }
  std::vector<std::string> adds = c.env;
  if (c.faultShim) {
    adds.push_back(std::string("LD_PRELOAD=") + ZX_FAULTSHIM);
    // A sanitizer's run-time library must come first, unless told otherwise.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // An inherited value is kept in front: detect_leaks=0 becomes
    // detect_leaks=0:verify_asan_link_order=0. An unset or empty one gives the new option without
    // a leading colon.
    adds.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                   "verify_asan_link_order=0");
    // The loop above looked at c.env alone, so inherited copies of the two shim variables are
    // still there. When i is 0, i-- wraps round and the loop's ++i brings it back to 0, so the
    // entry that moved up is looked at too.
    for (const std::string& add : adds)
      for (size_t i = 0; i < envs.size(); ++i)
        if (envs[i].substr(0, envs[i].find('=') + 1) == add.substr(0, add.find('=') + 1))
          envs.erase(envs.begin() + std::ptrdiff_t(i--));
  }
  for (const std::string& add : adds) envs.push_back(add);
  std::vector<std::string> all = {ZX_BINARY};
  all.insert(all.end(), c.args.begin(), c.args.end());
  const passwd* pw = c.asNobody ? getpwnam("nobody") : nullptr;
  const uid_t uid = pw ? pw->pw_uid : 0;
  const gid_t gid = pw ? pw->pw_gid : 0;

  pid_t pid = fork();
  if (pid == 0) {
    // The arrays point into the strings of all and envs, which must stay unchanged until execve;
    // both end with a null pointer, as execve requires.
    std::vector<char*> argv, envp;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    switch (c.stdoutTo) {
      case Child::Out::Capture:
      case Child::Out::BrokenPipe:
        dup2(outp[1], 1);
        break;
      case Child::Out::Full: {
        const int full = open("/dev/full", O_WRONLY);
        // Status 126 means that the child's set-up failed, 127 further down that execve did; both
        // reach the caller as ordinary exit statuses.
        if (full < 0 || dup2(full, 1) < 0) _exit(126);
        close(full);
        break;
      }
      case Child::Out::Closed:
        close(1);
        break;
    }
    if (c.stderrClosed)
      close(2);
    else
      dup2(errp[1], 2);
    // Descriptor 3 is set after 1 and 2 because number 3 may itself be a pipe end that those two
    // copies still needed.
    if (c.captureFd3) dup2(fd3p[1], 3);
    // The child must not keep the read ends: as a reader of its own pipe it would never see a
    // broken one. The -1 entries of an unused fd3p fail both tests.
    for (int fd : {outp[0], outp[1], errp[0], errp[1], fd3p[0], fd3p[1]})
      if (fd > 3 || (fd == 3 && !c.captureFd3)) close(fd);
    if (c.fileSizeLimit >= 0) {
      // A full disk as the program sees it: writes fail with EFBIG instead
      // of killing the process.
      signal(SIGXFSZ, c.xfszDefault ? SIG_DFL : SIG_IGN);
      // The limit and an ignored signal both survive execve, so they can be set here.
      rlimit rl{rlim_t(c.fileSizeLimit), rlim_t(c.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(126);
    }
    if (pw) {
      // Snaps reopen the pipe through /dev/fd/3: it must be the user's.
      if (c.captureFd3 && fchown(3, uid, gid) != 0) _exit(126);
      // setuid comes last because the two group calls need root.
      if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(126);
    }
    // This happens after the change of user, so that user must be able to enter the folder.
    if (!c.cwd.empty() && chdir(c.cwd.c_str()) != 0) _exit(126);
    execve(ZX_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  // The parent's write ends have to go, or its reads would never reach end of file.
  close(outp[1]);
  close(errp[1]);
  if (c.captureFd3) close(fd3p[1]);
  // Nobody reads the child's output any more: its writes there fail.
  if (c.stdoutTo == Child::Out::BrokenPipe) close(outp[0]);

  ChildResult r;
  bool reaped = false;
  int st = 0;
  rusage ru{};
  // The order matches sinks below. poll skips an entry whose descriptor is -1, which is also how
  // finished streams are marked.
  std::vector<pollfd> fds = {{c.stdoutTo == Child::Out::BrokenPipe ? -1 : outp[0], POLLIN, 0},
                             {errp[0], POLLIN, 0}};
  if (c.captureFd3) fds.push_back({fd3p[0], POLLIN, 0});
  std::string* sinks[] = {&r.out, &r.err, &r.fd3};
  const double deadline = nowSeconds() + c.timeoutSeconds;
  size_t open = 0;
  for (const pollfd& f : fds) open += f.fd >= 0;
  char buf[65536];
  // The loop waits for end of file on the streams, not for the child's exit, so output written
  // just before the exit is still read.
  while (open > 0) {
    const double left = deadline - nowSeconds();
    if (left <= 0) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (c.signalWhenStopped && !reaped) {
      // WUNTRACED reports a stop as well as an exit, and WNOHANG keeps the call from blocking the
      // reads.
      const pid_t w = wait4(pid, &st, WNOHANG | WUNTRACED, &ru);
      if (w == pid && WIFSTOPPED(st)) {
        ++r.stops;
        // Sent while the child is stopped, the signal stays pending and takes effect when SIGCONT
        // wakes it; SIGKILL acts at once.
        kill(pid, c.signalWhenStopped);
        kill(pid, SIGCONT);
      } else if (w == pid) {
        // The exit status can be fetched just once, so the wait4 after the loop must be skipped.
        reaped = true;
      }
    }
    // A stopped child does not wake poll, so short slices of 20 ms are used to notice it soon.
    const double wait = c.signalWhenStopped ? 0.02 : 1.0;
    int n = poll(fds.data(), fds.size(), int(std::min(left, wait) * 1000) + 1);
    if (n < 0 && errno != EINTR) break;
    for (size_t i = 0; i < fds.size(); ++i) {
      // A hang-up may come without POLLIN; it still needs the read that returns 0 and closes the
      // stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, size_t(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  if (!reaped) wait4(pid, &st, 0, &ru);
  // A child killed by SIGKILL (9) gives 137.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.maxRssKb = ru.ru_maxrss;
  return r;
}


std::vector<Png> splitPngs(const std::string& stream) {
  std::vector<Png> out;
  size_t at = 0;
  // Each PNG is an 8-byte signature followed by chunks of 12 bytes plus data: length, type, data
  // and checksum. An IHDR with 13 data bytes thus moves p by 25. The picture ends after its IEND
  // chunk, and a last one cut off before that is dropped.
  while (at + 8 <= stream.size()) {
    size_t p = at + 8;
    bool ended = false;
    while (p + 12 <= stream.size()) {
      const auto* b = reinterpret_cast<const uint8_t*>(stream.data() + p);
      const size_t len = size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | b[3];
      const bool iend = std::memcmp(b + 4, "IEND", 4) == 0;
      p += 12 + len;
      if (iend) {
        ended = true;
        break;
      }
    }
    if (!ended) break;
    out.push_back(readPngBytes(stream.substr(at, p - at)));
    at = p;
  }
  return out;
}

bool gifShowsSnap(const Gif& g, const Png& snap, std::string* why) {
  auto fail = [&](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (!g.ok) return fail("gif: " + g.error);
  if (!snap.ok) return fail("snap unreadable");
  if (g.width != snap.width || g.height != snap.height)
    return fail("size " + std::to_string(g.width) + "x" + std::to_string(g.height) + " vs snap " +
                std::to_string(snap.width) + "x" + std::to_string(snap.height));
  uint32_t shown[256];
  for (int i = 0; i < 256; ++i) {
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) {
      const int stored = g.colors[size_t(i) * 3 + c];
      if (stored % 4 != 0) return fail("colour table entry is not a DAC value times 4");
      // A stored 84 is DAC value 21, and (21 * 255 + 31) / 63 gives 85. Three such bytes make
      // 0xRRGGBB, the form the snap's pixels are compared in.
      v = v << 8 | uint32_t((stored / 4 * 255 + 31) / 63);
    }
    shown[i] = v;
  }
  for (size_t i = 0; i < g.pixels.size(); ++i)
    if (shown[g.pixels[i]] != snap.rgb[i])
      return fail("pixel " + std::to_string(i % size_t(g.width)) + "," +
                  std::to_string(i / size_t(g.width)) + " differs");
  return true;
}

}  // namespace soak
