#include "cli/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/failure.h"

namespace zx::cli {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

void checkfolder(const std::string& path, std::set<std::string>& checked) {
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (!checked.insert(dir).second) return;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) badinput("cannot write in " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) badinput("cannot write in " + dir + ": " + std::strerror(ENOTDIR));
  if (::access(dir.c_str(), W_OK | X_OK) != 0) badinput("cannot write in " + dir + ": " + std::strerror(errno));
}

}  // namespace zx::cli
