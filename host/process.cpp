// SPDX-License-Identifier: MIT
#include "host/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Length of the UTF-8 character at s[i] when it is one that prints (no C1
// control), or 0.
size_t printableUtf8(const std::string& s, size_t i) {
  const auto b = uint8_t(s[i]);
  const int more = b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
  if (more < 0 || i + size_t(more) >= s.size()) return 0;
  uint32_t u = b & (0x3F >> more);
  for (int k = 1; k <= more; ++k) {
    const auto c = uint8_t(s[i + size_t(k)]);
    if ((c & 0xC0) != 0x80) return 0;
    u = u << 6 | (c & 0x3F);
  }
  const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (u < least[more] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) return 0;
  if (u < 0xA0) return 0;  // C1 controls
  return size_t(more) + 1;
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
  std::string line = "zorpinex: ";
  for (size_t i = 0; i < what.size();) {
    const auto b = uint8_t(what[i]);
    if (b >= 0x20 && b < 0x7F) {
      line += char(b);
      ++i;
    } else if (size_t n = b >= 0x80 ? printableUtf8(what, i) : 0) {
      line.append(what, i, n);
      i += n;
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(b));
      line += esc;
      ++i;
    }
  }
  return line + "\n";
}

void reportError(const std::string& what) {
  const std::string line = errorLine(what);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace host
