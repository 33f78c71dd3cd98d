// SPDX-License-Identifier: MIT
#include "host/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/printable.h"

namespace host {

namespace {

int g_stdoutErrno = 0;  // the reason of the first failed write there

// Standard output as the user's shell set it up: what we print at exit must
// arrive, or the exit status says it did not.
void checkStdoutAtExit() {
  errno = 0;
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || g_stdoutErrno != 0;
  if (!failed) return;
  const int err = g_stdoutErrno ? g_stdoutErrno : errno;
  reportError(std::string("cannot write to standard output") + (err ? ": " : "") +
              (err ? std::strerror(err) : ""));
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void prepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd && got >= 0) {
      ::dup2(got, fd);
      ::close(got);
    }
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::atexit(checkStdoutAtExit);
}

void writeStdout(const std::string& text) {
  errno = 0;
#ifdef __EMSCRIPTEN__
  const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if ((!ok || std::fflush(stdout) != 0) && !g_stdoutErrno) g_stdoutErrno = errno ? errno : EIO;
#else
  // Straight to the descriptor, after whatever stdio holds: a stop signal
  // while a slow reader holds the write up interrupts it, and the write
  // goes on where it was (stdio would drop the rest as an error).
  if (std::fflush(stdout) != 0) {
    if (!g_stdoutErrno) g_stdoutErrno = errno ? errno : EIO;
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (!g_stdoutErrno) g_stdoutErrno = n < 0 ? errno : EIO;
      return;
    }
    done += size_t(n);
  }
#endif
}

std::string errorLine(const std::string& what) {
  return "zorpinex: " + zx::text::printable(what) + "\n";
}

void reportError(const std::string& what) {
  const std::string line = errorLine(what);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace host
