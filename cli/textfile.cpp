// SPDX-License-Identifier: MIT
#include "cli/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/failure.h"
#include "cli/outfile.h"

namespace zx::cli {

// Splits parameter text into names and values for a callback, and moves whole files between disk
// and memory. readsettings works on text already in memory and returns a malformed line's message
// as a string, while readtext and writetext report failures through badinput and writefailed. A
// write keeps its name only through one of the two finish calls at the end.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string readsettings(std::string_view text, const SettingTaker& take) {
  int lineno = 0;
  while (!text.empty()) {
    ++lineno;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // Without the npos case, npos + 1 would wrap to 0 and hand the same last line back for ever.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trimmed(line);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineno) + ": ";
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return where + "expected name = value";
    // Only the first = splits: "a = b=c" gives the name a and the value b=c. An empty name is
    // passed on for take to judge.
    if (std::string err = take(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))); !err.empty())
      return where + err;
  }
  return "";
}

std::string readtext(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) badinput("cannot read " + path + ": " + std::strerror(errno));
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) badinput("cannot read " + path);
  return ss.str();
}

void writetext(const std::string& path, bool replace, const std::string& text, bool keeptaken) {
  OutFile file(path, replace);
  if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size())
    writefailed("cannot write " + path + ": " + std::strerror(errno));
  if (keeptaken) file.finishunlesstaken();
  else file.finish();
}

}  // namespace zx::cli
