// Numbers as the command line and its files write them.
#pragma once
#include <string>
#include <string_view>

namespace zx::cli {

// A finite decimal number, the whole text (a leading + allowed).
bool parsereal(std::string_view s, double& v);
// A whole number from lo to hi (lo at least 0), the whole text.
bool parsecount(std::string_view s, long lo, long hi, long& v);
// The shortest text that reads back as the same double.
std::string shortest(double v);

}  // namespace zx::cli
