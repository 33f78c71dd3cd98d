// SPDX-License-Identifier: MIT
// The text `zorpinex render` reads from users and files: parameter files
// (and a PNG's text chunks, which go through the same reader), the options,
// and file names with a frame number. None may crash or read out of
// bounds; whatever a parameter file sets, corrected, must write out and
// read back to the same values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/parameters.h"
#include "cli/sweep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using namespace zx::cli;

  Parameters read = defaultparameters();
  if (readparametertext(read, text).empty()) {
    // What is written is the set corrected (a number past a double's range
    // reads as an infinity, which the correction brings into range).
    std::vector<std::string> notes;
    const Parameters p = corrected(read, &notes);
    Parameters q = defaultparameters();
    if (!readparametertext(q, parametertext(p)).empty()) std::abort();
    for (const auto& n : parameternames())
      if (valuetext(p, n) != valuetext(q, n)) std::abort();
  }

  // The same bytes as a command line, one argument a line.
  std::vector<std::string> args;
  size_t at = 0;
  while (at <= text.size() && args.size() < 64) {
    const size_t nl = text.find('\n', at);
    args.emplace_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  Options o;
  parseoptions(args, o);

  bool numbered = false;
  if (checkpattern(text, numbered).empty()) framename(text, 1234567);
  return 0;
}
