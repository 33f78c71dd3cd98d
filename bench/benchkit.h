// What the benchmarks share: a clock, the median, and the engine's
// description of a picture given as the parameter form gives it.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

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
inline uint64_t refcolumns(const zxtest::PictureParams& q, int c0, int stride, uint8_t* img) {
  uint64_t steps = 0;
  for (int c = c0; c < q.xres; c += stride)
    for (int r = 0; r < q.yres; ++r) {
      const zxtest::PlainPixel px = zxtest::plainPixel(q, c, r);
      img[size_t(c) * q.yres + r] = uint8_t(px.colour);
      steps += px.steps;
    }
  return steps;
}

inline zx::render::PictureSpec descriptionof(const zxtest::PictureParams& q) {
  zx::render::PictureSpec s;
  s.width = q.xres;
  s.height = q.yres;
  s.xcorner = q.xcorner;
  s.xside = q.xside;
  s.ycorner = q.ycorner;
  s.yside = q.yside;
  s.h = q.h;
  s.p = q.p;
  s.iterations = q.iterations;
  s.coloring = q.coloring == 2 ? zx::render::Coloring::circle : zx::render::Coloring::zmag;
  s.icx = q.icx;
  s.icy = q.icy;
  s.icr = q.icr;
  s.target = q.target;
  s.tsx = q.tsx;
  s.tsy = q.tsy;
  s.tsr = q.tsr;
  return s;
}

// The picture of examples/case-c.keys: the form's example at 1280 x 1024,
// 2048 iterations, the invariant circle and the target set.
inline zx::render::PictureSpec casec() {
  zxtest::PictureParams q;
  q.xres = 1280;
  q.yres = 1024;
  q.iterations = 2048;
  q.coloring = 2;
  q.target = true;
  return descriptionof(q);
}

}  // namespace zxbench
