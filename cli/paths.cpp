// SPDX-License-Identifier: MIT
#include "cli/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"

namespace zx::cli {

// Works out facts about output paths from the name and the file system without creating anything;
// only the folder check reports a problem itself, through badinput.
std::string extension(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos) return "";
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return ext;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void checkfolder(const std::string& path, std::set<std::string>& checked) {
  const auto slash = path.rfind('/');
  // "pic.png" gives ".", "/pic.png" gives "/" and "a/pic.png" gives "a".
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (!checked.insert(dir).second) return;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) badinput("cannot write in " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) badinput("cannot write in " + dir + ": " + std::strerror(ENOTDIR));
  // Creating or renaming a file in a folder needs search permission as well as write permission.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) badinput("cannot write in " + dir + ": " + std::strerror(errno));
}

}  // namespace zx::cli
