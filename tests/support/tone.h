// SPDX-License-Identifier: MIT
// The audible stretch of a run of speaker samples: where it starts and
// ends, how often the wave changes sign in it, and its peak.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zxtest {

struct Tone {
  size_t first = 0, last = 0;  // first and last audible sample
  int crossings = 0;           // sign changes between them
  int peak = 0;
  bool audible = false;
};

inline Tone analyse(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  Tone t;
  int sign = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) {
    const int v = s[i];
    t.peak = std::max(t.peak, std::abs(v));
    if (std::abs(v) < 200) continue;  // fades and edges
    if (!t.audible) t.first = i;
    t.audible = true;
    t.last = i;
    const int sg = v > 0 ? 1 : -1;
    if (sign && sg != sign) ++t.crossings;
    sign = sg;
  }
  return t;
}

}  // namespace zxtest
