// SPDX-License-Identifier: MIT
#include "host/sdl/windowstate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace host {

namespace {

// Strips the carriage return too, so a file saved with CRLF line ends parses the same. Text of
// blanks only gives an empty string.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Whole numbers in a range, separated by blanks: exactly n of them.
bool parseInts(const std::string& v, int n, long lo, long hi, int* out) {
  std::istringstream in(v);
  for (int i = 0; i < n; ++i) {
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(word.c_str(), &end, 10);
    // errno catches a number too large for a long, and *end catches trailing characters such as
    // "640px". The range is tested before the value is narrowed to int.
    if (errno || end == word.c_str() || *end || x < lo || x > hi) return false;
    out[i] = int(x);
  }
  std::string extra;
  // A word left over fails the line: with n = 2, "640 400 1" is refused.
  return !(in >> extra);
}

// Reads errno as it stands, so call it before anything else that may change it.
std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

// Each axis is settled alone. With an area 1920 wide, borders of 4 on each side and contents of
// 1916, 1924 does not fit: the width becomes 1912 and x the area's left edge, while y and h stay.
WindowState fitFrame(const WindowState& s, const DesktopArea& area, const FrameSizes& frame) {
  WindowState fit = s;
  const int aroundW = frame.left + frame.right, aroundH = frame.top + frame.bottom;
  if (s.w + aroundW > area.w) {
    fit.w = std::max(kMinWindowW, area.w - aroundW);
    fit.x = area.x;
  }
  if (s.h + aroundH > area.h) {
    fit.h = std::max(kMinWindowH, area.h - aroundH);
    fit.y = area.y;
  }
  return fit;
}

std::string formatWindowState(const WindowState& s) {
  std::ostringstream o;
  o << "# zorpinex: the window as it was left, read at the next start\n"
    << "position = " << s.x << " " << s.y << "\n"
    << "size = " << s.w << " " << s.h << "\n"
    << "fullscreen = " << (s.fullscreen ? "yes" : "no") << "\n";
  return o.str();
}

// Works on a local state and copies it to out only at the end, so text with an error leaves the
// caller's state as it was. When a name is repeated, the last line counts.
std::string parseWindowState(const std::string& text, WindowState& out) {
  WindowState s;
  bool haveSize = false, havePosition = false;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines and remarks are counted too, so the number in a message is the one an editor
    // shows.
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return where + "no '='";
    const std::string name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (name == "position") {
      int v[2];
      if (!parseInts(value, 2, -kMaxWindowSide, kMaxWindowSide, v)) return where + "bad position";
      s.x = v[0];
      s.y = v[1];
      havePosition = true;
    } else if (name == "size") {
      int v[2];
      if (!parseInts(value, 2, 1, kMaxWindowSide, v)) return where + "bad size";
      // A small size is raised, not refused: "200 100" becomes 320 by 240. Zero and negative sizes
      // have already failed in parseInts.
      s.w = std::max(v[0], kMinWindowW);
      s.h = std::max(v[1], kMinWindowH);
      haveSize = true;
    } else if (name == "fullscreen") {
      if (value == "yes")
        s.fullscreen = true;
      else if (value == "no")
        s.fullscreen = false;
      else
        return where + "fullscreen is yes or no";
    } else if (name.empty()) {
      return where + "no name";
    }
  }
  // Fullscreen may be missing and then stays false; an empty file ends here.
  if (!haveSize || !havePosition) return "no position and size";
  out = s;
  return "";
}

std::string windowStatePath() {
  // A relative XDG_CONFIG_HOME is to be ignored, as for every program.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zorpinex/window";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/zorpinex/window";
  return "";
}

std::optional<WindowState> loadWindowState(const std::string& path, std::string& problem) {
  problem.clear();
  if (path.empty()) return std::nullopt;
  // Non-blocking, and only a file: a named pipe in its place would hold
  // the start-up until someone wrote to it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // No file yet is the normal first start and leaves problem empty.
    if (errno != ENOENT) problem = errnoText(path);
    return std::nullopt;
  }
  struct stat st{};
  // Asks about the open descriptor, not the path, so the file tested is the one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    problem = path + ": not a regular file";
    return std::nullopt;
  }
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    // The message is made before close, which could change errno. The descriptor is still ours
    // here; once fdopen succeeds, fclose closes it.
    problem = errnoText(path);
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[4096];
  size_t n;
  // Anything this long is not a file of ours.
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < 65536) text.append(buf, n);
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) {
    problem = path + ": cannot read it";
    return std::nullopt;
  }
  WindowState s;
  if (std::string err = parseWindowState(text, s); !err.empty()) {
    problem = path + ": " + err;
    return std::nullopt;
  }
  return s;
}

namespace {

// Makes every missing folder of the path, private to the user as the
// configuration folders are.
bool makeFolders(const std::string& dir) {
  // Starting at 1 skips the leading slash. "/home/u/.config" tries "/home", "/home/u", then the
  // whole path when i reaches the size. Folders already there give EEXIST and are passed over.
  for (size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    const std::string part = dir.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string saveWindowState(const std::string& path, const WindowState& s) {
  const size_t slash = path.rfind('/');
  if (path.empty() || slash == std::string::npos) return "no place to remember the window";
  const std::string dir = path.substr(0, slash);
  if (!makeFolders(dir)) return errnoText(dir);
  // mkstemp replaces the six X's in place, so tmp then holds the real name for rename and unlink.
  // Sharing the folder keeps the rename within one file system.
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errnoText(dir);
  const std::string text = formatWindowState(s);
  // mkstemp creates the file with mode 0600.
  bool ok = ::fchmod(fd, 0644) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is tried again, and a short one goes on from done.
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0)
      ok = false;
    else
      done += size_t(w);
  }
  // The data reaches the disk before the rename, so a crash cannot leave the final name on a
  // half-written file.
  ok = ok && ::fsync(fd) == 0;
  const int savedErrno = errno;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return "";
  // With ok still true it was the rename that failed, and errno is its own; otherwise the value
  // kept from before close is put back.
  errno = ok ? errno : savedErrno;
  const std::string err = errnoText(path);
  ::unlink(tmp.c_str());
  return err;
}

}  // namespace host
