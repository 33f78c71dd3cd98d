// SPDX-License-Identifier: MIT
// What the benchmarks share: a clock, the median, the plain loop over
// columns, and the picture of case c.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/set.h"
#include "zorpinex/engine.h"
#include "tests/support/plainloop.h"

namespace zxbench {

inline double seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The plain loop over every stride-th column from c0, columns first, each
// from row 0 up (the layout the renderer hands back); returns its steps.
inline uint64_t refcolumns(const zx::render::PictureDescription& q, int c0, int stride, uint8_t* img) {
  uint64_t steps = 0;
  for (int c = c0; c < q.width; c += stride)
    for (int r = 0; r < q.height; ++r) {
      const zxtest::PlainPixel px = zxtest::plainPixel(q, c, r);
      img[size_t(c) * q.height + r] = uint8_t(px.colour);
      steps += px.steps;
    }
  return steps;
}

// The picture of examples/case-c.keys: the form's example at 1280 x 1024,
// 2048 iterations, the invariant circle and the target set.
inline zx::render::PictureDescription casec() {
  zx::Parameters p = zx::defaultparameters();
  p.width = 1280;
  p.height = 1024;
  p.iterations = 2048;
  p.coloring = zx::render::Coloring::circle;
  return zx::descriptionof(p);
}

}  // namespace zxbench
