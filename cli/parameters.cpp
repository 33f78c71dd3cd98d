#include "cli/parameters.h"

namespace zx::cli {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string parametertext(const Parameters& p) {
  std::string out = "# zorpinex picture parameters\n";
  for (const auto& n : parameternames()) out += n + " = " + valuetext(p, n) + "\n";
  return out;
}

std::string readparametertext(Parameters& p, std::string_view text) {
  ParameterReader reader(p, ParameterReader::Repeats::refused);
  int lineno = 0;
  while (!text.empty()) {
    ++lineno;
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trimmed(line);
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(lineno) + ": ";
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return where + "expected name = value";
    if (std::string err = reader.read(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1))); !err.empty())
      return where + err;
  }
  return "";
}

}  // namespace zx::cli
