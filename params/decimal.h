// SPDX-License-Identifier: MIT
// Numbers as the parameter set writes them in files, options and links:
// strict decimal in, the shortest decimal that reads back bit for bit out.
// The same text gives the same number natively and in the page (whose
// standard library has no floating-point from_chars or to_chars), so both
// directions are written here on strtod and snprintf alone.
#pragma once
#include <string>
#include <string_view>

namespace zx {

// A finite decimal number, the whole text: an optional + or -, digits with
// an optional point, an optional exponent. No blanks, no hex, no inf or
// nan; a number too large for a double, or one that is not 0 but would
// read as 0, is refused.
bool parsereal(std::string_view s, double& v);
// The same decimal numbers, of any size: one past the largest double reads
// as an infinity of its sign, one too small for the smallest as 0 (the
// values the form corrects to its ranges, as it does a number typed with
// more digits than a double holds).
bool parsedecimal(std::string_view s, double& v);
// A whole number from lo to hi (lo at least 0), the whole text; a leading +
// is allowed.
bool parsecount(std::string_view s, long lo, long hi, long& v);
// The shortest text that reads back as the same double: as few significant
// digits as that takes (the nearest such number when there is a choice),
// written plainly ("0.001", "1234567") or with an exponent ("1e-05",
// "1e+300"), whichever is shorter, plainly when they tie.
std::string shortest(double v);

}  // namespace zx
