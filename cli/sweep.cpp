// SPDX-License-Identifier: MIT
#include "cli/sweep.h"

#include "params/decimal.h"

namespace zx::cli {

std::string parsevary(std::string_view text, Vary& v) {
  const auto eq = text.find('=');
  const auto colon = text.find(':', eq == std::string_view::npos ? 0 : eq);
  if (eq == std::string_view::npos || colon == std::string_view::npos)
    return "'" + std::string(text) + "' is not NAME=FROM:TO";
  v.name = std::string(text.substr(0, eq));
  if (!isnumericname(v.name)) return "'" + v.name + "' is not a number of the picture";
  const std::string_view from = text.substr(eq + 1, colon - eq - 1), to = text.substr(colon + 1);
  if (!parsereal(from, v.from)) return "'" + std::string(from) + "' is not a number";
  if (!parsereal(to, v.to)) return "'" + std::string(to) + "' is not a number";
  return "";
}

double sweepvalue(double from, double to, int k, int frames) {
  if (frames <= 1 || k <= 0) return from;
  if (k >= frames - 1) return to;
  return from + (to - from) * k / (frames - 1);
}

Parameters frameparameters(const Parameters& base, const Sweep& sweep, int k) {
  Parameters p = base;
  for (const auto& v : sweep.vary) setnumeric(p, v.name, sweepvalue(v.from, v.to, k, sweep.frames));
  return p;
}

std::vector<int> selectedframes(int frames, const Selection& s) {
  std::vector<int> out;
  const int last = s.last < 0 || s.last >= frames ? frames - 1 : s.last;
  for (int k = s.first; k <= last; ++k)
    if (k % s.shards == s.shard) out.push_back(k);
  return out;
}

std::string checkpattern(std::string_view pattern, bool& numbered) {
  int numbers = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      i = j;
      continue;
    }
    if (j < pattern.size() && pattern[j] == '0') {
      ++j;
      if (j < pattern.size() && pattern[j] >= '1' && pattern[j] <= '9') ++j;
      else j = pattern.size();  // %0 must be followed by a digit count
    }
    if (j >= pattern.size() || pattern[j] != 'd')
      return "a % in the file name must be %d, %0Nd (N from 1 to 9) or %%";
    ++numbers;
    i = j;
  }
  if (numbers > 1) return "the file name has more than one frame number";
  numbered = numbers == 1;
  return "";
}

std::string framename(std::string_view pattern, int k) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int digits = 0;
    size_t j = i + 1;
    if (pattern[j] == '0') {
      digits = pattern[j + 1] - '0';
      j += 2;
    }
    std::string n = std::to_string(k);
    if (int(n.size()) < digits) n.insert(0, size_t(digits) - n.size(), '0');
    out += n;
    i = j;
  }
  return out;
}

}  // namespace zx::cli
