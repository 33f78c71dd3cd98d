// SPDX-License-Identifier: MIT
#include "cli/scratch.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "cli/failure.h"

namespace zx::cli {

int scratchfile(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // A file system without files that never had a name: one made with a
    // name that is removed at once, with the signals that end the process
    // held back in between so that none leaves the name behind.
    std::string templ = dir + "/.zorpinex-scratch.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    fd = ::mkostemp(buf.data(), O_CLOEXEC);
    const int err = errno;
    if (fd >= 0) ::unlink(buf.data());
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
  }
  if (fd < 0) writefailed("cannot create a file in " + dir + ": " + std::strerror(errno));
  return fd;
}

}  // namespace zx::cli
