// SPDX-License-Identifier: MIT
#include "cli/inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/quote.h"

namespace zx::cli {

namespace {

// The file open for reading, or -1 with the message. Opened without
// waiting: a FIFO opens at once even with no writer, and is then refused.
int openregular(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "'' is not a file name";
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot read " + printable(path) + ": " + std::strerror(errno);
    return -1;
  }
  // The check is made on the open descriptor, not the path, so what is checked is what is read
  // even if the name is given to another file in between.
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = "cannot read " + printable(path) + ": " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    error = printable(path) + " is a directory";
  } else if (!S_ISREG(st.st_mode)) {
    error = printable(path) + " is not a regular file (a pipe or a device is not read)";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

std::string readparameterfile(const std::string& path, std::string& text) {
  std::string error;
  const int fd = openregular(path, error);
  if (fd < 0) return error;
  // Cleared only once the file is open: when openregular refuses it the caller's text stays as it
  // was, while the later errors leave it empty.
  text.clear();
  // One byte past the bound tells a file that is over it, whatever its
  // size said when it was opened.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + printable(path) + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
    // Tested after each read, so text overshoots the bound by at most one buffer; a file of
    // exactly the bound passes.
    if (text.size() > kParameterFileMax) {
      error = printable(path) + " is larger than " + kParameterFileMaxText + ", the most a parameter file holds";
      break;
    }
  }
  ::close(fd);
  if (!error.empty()) {
    text.clear();
    return error;
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  int lineno = 1;
  for (size_t at = 0; at < text.size(); ++lineno) {
    size_t nl = text.find('\n', at);
    // A last line without a newline ends where the text does. For "ab\ncd" nl is 2 and then 5, and
    // at becomes 6, which ends the loop.
    if (nl == std::string::npos) nl = text.size();
    // The newline is not counted, so a line of exactly the bound passes.
    if (nl - at > kParameterLineMax) {
      text.clear();
      return printable(path) + ": line " + std::to_string(lineno) + " is longer than " +
             std::to_string(kParameterLineMax) + " bytes";
    }
    at = nl + 1;
  }
  return "";
}

std::string readpngparameters(const std::string& path, const std::function<bool(std::string_view)>& wanted,
                              PngText& out) {
  std::string error;
  const int fd = openregular(path, error);
  if (fd < 0) return error;
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return "cannot read " + printable(path) + ": " + std::strerror(errno);
  }
  // Closes f, and the descriptor with it, on return; from fdopen's success on, fd must not be
  // closed separately.
  std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
  return readtextchunks(f, path, wanted, out);
}

}  // namespace zx::cli
