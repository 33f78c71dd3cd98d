// SPDX-License-Identifier: MIT
// The parameter set as text, value by value: what a file line, an option,
// a PNG's text chunk and a link's item all say as NAME and VALUE, read with
// one reader and written with one writer, in the same words everywhere.
#pragma once
#include <set>
#include <string>
#include <string_view>

#include "params/decimal.h"
#include "params/set.h"

namespace zx {

// Sets name from text. Returns an empty string, or what is wrong with the
// value in a few words ("'abc' is not a number"); "unknown name 'x'" for a
// name that is not in the set.
std::string setparameter(Parameters& p, std::string_view name, std::string_view text);

// A value as it is written: the shortest text that reads back as the same
// value.
std::string valuetext(const Parameters& p, std::string_view name);

// Reads NAME VALUE items one at a time into a parameter set. A name may be
// given once (files and PNG text) or again, the last one counting (links);
// the size and the mode it stands for never both.
class ParameterReader {
 public:
  enum class Repeats { refused, lastcounts };
  ParameterReader(Parameters& p, Repeats repeats) : p_(p), repeats_(repeats) {}

  // Returns an empty string or one line: "unknown name 'hue'", "h given
  // twice", "h: 'abc' is not a number".
  std::string read(std::string_view name, std::string_view value);

 private:
  Parameters& p_;
  Repeats repeats_;
  std::set<std::string, std::less<>> seen_;
};

}  // namespace zx
