// SPDX-License-Identifier: MIT
#include "cli/sweep.h"

#include <cmath>

#include "params/decimal.h"

namespace zx::cli {

// The colon is looked for after the "=", and a second colon stays in the TO part, where the number
// parser judges it. v may be partly filled when an error is returned.
std::string parsevary(std::string_view text, Vary& v) {
  const auto eq = text.find('=');
  const auto colon = text.find(':', eq == std::string_view::npos ? 0 : eq);
  if (eq == std::string_view::npos || colon == std::string_view::npos)
    return "'" + std::string(text) + "' is not NAME=FROM:TO";
  v.name = std::string(text.substr(0, eq));
  if (!isnumericname(v.name)) return "'" + v.name + "' is not a number of the picture";
  const std::string_view from = text.substr(eq + 1, colon - eq - 1), to = text.substr(colon + 1);
  if (!parsedecimal(from, v.from)) return "'" + std::string(from) + "' is not a number";
  if (!parsedecimal(to, v.to)) return "'" + std::string(to) + "' is not a number";
  return "";
}

// Replaces each infinite end by the value corrected() gives for it, and returns a line for the
// user about each. Finite ends are left as they are, even out of range.
std::vector<std::string> boundvary(Sweep& sweep) {
  std::vector<std::string> said;
  for (auto& v : sweep.vary) {
    for (double* end : {&v.from, &v.to}) {
      if (std::isfinite(*end)) continue;
      // Fresh defaults for each end, so one varied name cannot affect how another is bounded.
      Parameters p = defaultparameters();
      setnumeric(p, v.name, *end);
      std::vector<std::string> notes;
      const double was = *end;
      *end = numericvalue(corrected(p, &notes), v.name);
      bool noted = false;
      // The space is part of the comparison, so a note about a longer name that starts with this
      // one is not taken for it.
      for (const auto& n : notes)
        if (n.compare(0, v.name.size() + 1, v.name + " ") == 0) {
          said.push_back("--vary: " + n);
          noted = true;
        }
      // The frames of cycling are bounded as they are set, without a note.
      if (!noted)
        said.push_back("--vary: " + v.name + " " + shortest(was) + (was > 0 ? " is above " : " is below ") +
                       shortest(*end) + "; using " + shortest(*end));
    }
  }
  return said;
}

// Both ends are returned as given, free of rounding, and a k outside the sweep gets the nearer
// end. From 0 to 10 in 5 frames gives 0, 2.5, 5, 7.5, 10; a single frame gets from.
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

// Shards divide by the frame's own number, not its place in the selection, so separate runs with
// the same shard count never overlap. Of 10 frames, first 2, last -1, shards 3 and shard 1 give 4
// and 7. shards must not be 0.
std::vector<int> selectedframes(int frames, const Selection& s) {
  std::vector<int> out;
  const int last = s.last < 0 || s.last >= frames ? frames - 1 : s.last;
  for (int k = s.first; k <= last; ++k)
    if (k % s.shards == s.shard) out.push_back(k);
  return out;
}

// numbered is set only on success. framename relies on this check, as it reads past a "%" without
// testing the length.
std::string checkpattern(std::string_view pattern, bool& numbered) {
  int numbers = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      // Skips the second "%", so that "%%d" is a literal "%" and a "d", not a number.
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

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// Digits as std::to_string(k) padded to `digits` writes them; cut: the
// first of such digits.
bool framedigits(std::string_view d, int digits, bool cut) {
  // No digits at all is possible only when the name was cut just before the number.
  if (d.empty()) return cut;
  for (char c : d)
    if (!isdigit(c)) return false;
  // Past the padding, no leading zero (and 0 itself is one digit).
  const size_t pad = size_t(digits < 1 ? 1 : digits);
  // With a width of 3, "007" and "1234" pass, but "0123" does not, since no frame is written that
  // way.
  if (d.size() > pad && d[0] == '0') return false;
  return cut || d.size() >= pad;
}

}  // namespace

// The reverse of framename: whether some frame number would give this name or, with cut, a name
// that begins with it. The pattern is split into head, number and tail, then the name is matched
// against them.
bool couldbeframename(std::string_view pattern, std::string_view name, bool cut) {
  // The text before the number and after it, %% read as %.
  std::string head, tail;
  bool numbered = false;
  int digits = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    std::string& out = numbered ? tail : head;
    if (pattern[i] != '%') {
      out += pattern[i];
    } else if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      numbered = true;
      if (i + 1 < pattern.size() && pattern[i + 1] == '0') {
        digits = i + 2 < pattern.size() ? pattern[i + 2] - '0' : 0;
        // Moves to the width digit; the step below reaches the "d" and the loop passes it.
        i += 2;
      }
      ++i;  // the d
    }
  }
  const auto begins = [](std::string_view whole, std::string_view start) {
    return whole.substr(0, start.size()) == start;
  };
  if (!numbered) return name == head || (cut && begins(head, name));
  // A name that does not hold the whole head can match only if it was cut inside the head.
  if (!begins(name, head)) return cut && begins(head, name);
  const std::string_view rest = name.substr(head.size());
  // Every split is tried because the tail may itself start with digits: for "f%d0.png", f100.png
  // matches only with "10" as the number and "0.png" as the tail.
  for (size_t at = 0; at <= rest.size(); ++at) {
    // Once some of the tail is there the number must be complete: for "f%03d.png" a cut "f01" may
    // be a frame, but "f01." may not.
    const std::string_view d = rest.substr(0, at), after = rest.substr(at);
    if (after == tail && framedigits(d, digits, false)) return true;
    // Cut in the number or after it.
    if (cut && begins(tail, after) && framedigits(d, digits, after.empty())) return true;
  }
  return false;
}

}  // namespace zx::cli
