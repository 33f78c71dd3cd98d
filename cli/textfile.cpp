#include "cli/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/failure.h"
#include "cli/outfile.h"

namespace zx::cli {

std::string readtext(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) badinput("cannot read " + path + ": " + std::strerror(errno));
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) badinput("cannot read " + path);
  return ss.str();
}

void writetext(const std::string& path, bool replace, const std::string& text) {
  OutFile file(path, replace);
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size())
    writefailed("cannot write " + path + ": " + std::strerror(errno));
  file.finish();
}

}  // namespace zx::cli
