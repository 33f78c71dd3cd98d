// SPDX-License-Identifier: MIT
#include "cli/parameters.h"

#include "cli/textfile.h"

namespace zx::cli {

// Turns a parameter set into text lines and back; the top line starts with #, which the reader
// skips.
std::string parametertext(const Parameters& p) {
  std::string out = "# zorpinex picture parameters\n";
  for (const auto& n : parameternames()) out += n + " = " + valuetext(p, n) + "\n";
  return out;
}

std::string readparametertext(Parameters& p, std::string_view text) {
  // One reader serves the entire text, as refusing repeats needs the names already read.
  ParameterReader reader(p, ParameterReader::Repeats::refused);
  return readsettings(text, [&](std::string_view name, std::string_view value) { return reader.read(name, value); });
}

}  // namespace zx::cli
