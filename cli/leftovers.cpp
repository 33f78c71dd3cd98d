// SPDX-License-Identifier: MIT
#include "cli/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>

#include "cli/quote.h"

namespace zx::cli {

namespace {

// The six letters and digits that mkostemp puts in place of XXXXXX.
bool tempmarks(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// A file just made and still empty may be one whose run has not locked it
// yet: its creation and its lock are two steps.
constexpr time_t kNewSeconds = 60;

bool stale(int dirfd, const char* name) {
  struct stat st;
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  if (st.st_size == 0 && std::time(nullptr) - st.st_mtime < kNewSeconds) return false;
  const int fd = ::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held, now;
  // Still the file looked at, under its name, and no one holding it.
  if (::fstat(fd, &held) == 0 && held.st_ino == st.st_ino && held.st_dev == st.st_dev &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dirfd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_ino == held.st_ino && now.st_dev == held.st_dev)
    removed = ::unlinkat(dirfd, name, 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

std::vector<std::string> removeleftovers(const std::string& dir, const NameTest& ours) {
  std::vector<std::string> removed;
  const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), ::closedir);
  if (!d) return removed;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view n = e->d_name;
    // "." NAME "." XXXXXX, NAME not empty.
    if (n.size() < 9 || n[0] != '.' || n[n.size() - 7] != '.' || !tempmarks(n.substr(n.size() - 6))) continue;
    const std::string_view name = n.substr(1, n.size() - 8);
    if (!ours(name, name.size() == 200)) continue;
    if (stale(::dirfd(d.get()), e->d_name)) removed.emplace_back(n);
  }
  return removed;
}

std::string leftoverline(const std::vector<std::string>& removed) {
  if (removed.empty()) return "";
  constexpr size_t kNamed = 3;
  std::string names;
  for (size_t i = 0; i < removed.size() && i < kNamed; ++i) names += (i ? ", " : "") + printable(removed[i]);
  if (removed.size() > kNamed) names += ", ...";
  if (removed.size() == 1) return "removed 1 file left by a run that was stopped (" + names + ")";
  return "removed " + std::to_string(removed.size()) + " files left by runs that were stopped (" + names + ")";
}

}  // namespace zx::cli
