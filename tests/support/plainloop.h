// SPDX-License-Identifier: MIT
// The picture rule written out plainly, one pixel at a time, straight from
// the algorithm: the reference that the tests and the benchmarks hold every
// faster path against. It shares no code with the engine, not even the map
// step (the engine's own scalar path is kept apart on purpose), so a fault
// in one cannot hide in the other. Header only: the benchmarks include it
// as they are, without the test support library. The picture comes as the
// engine's plain description of it (a struct of values, no code).
#pragma once
#include <cmath>
#include <cstdint>

#include "zorpinex/engine.h"

namespace zxtest {

inline double referenceStep(double& x, double& y, double p, double half) {
  double xy = x * y, u = x - xy, w = -y + xy, a = p * u + x, b = p * w + y, ab = a * b;
  double c = ((a - ab) + u) * half + x, d = ((-b + ab) + w) * half + y;
  x = c;
  y = d;
  return x * x + y * y;
}

// floor(k * size) mod m on the whole number. size stays finite for every
// starting point a picture can have; anything else would have no whole
// part, and is given 0 rather than a conversion the language leaves open.
inline int referenceBand(double k, double size, int m) {
  const double r = std::fmod(std::floor(k * size), double(m));
  return std::isfinite(r) ? int(r) : 0;
}

// One pixel and what its orbit did, for tests that must show that a case
// holds the outcomes it is there for, and for benchmarks that count steps.
struct PlainPixel {
  int colour = 0;         // 0 to 255
  uint64_t steps = 0;     // map steps of both passes
  int n = 0;              // first pass: steps taken
  double size = 0;        // first pass: size after its last step
  bool captured = false;  // first pass ended by the invariant-circle test
  bool targetcaught = false;
  int targetn = 0;        // second pass: steps taken
  bool size256 = false;   // some first-pass step landed on size exactly 256
};

// Pixel (col, row) with row 0 at the bottom of the picture.
inline PlainPixel plainPixel(const zx::render::PictureDescription& q, int col, int row) {
  PlainPixel px;
  const double dx = q.xside / q.width, dy = q.yside / q.height, half = q.h / 2;
  const double x0 = col * dx + q.xcorner, y0 = row * dy + q.ycorner;
  double x = x0, y = y0, size = 0;
  int n = 0, color = 0;
  while (!(size > 256.0) && n < q.iterations) {
    ++n;
    size = referenceStep(x, y, q.p, half);
    if (size == 256.0) px.size256 = true;
    if (q.coloring == zx::render::Coloring::circle) {
      double a = std::fabs(q.icx - x), b = std::fabs(q.icy - y);
      if (q.icr * q.icr > a * a + b * b) {
        color = 10 + referenceBand(48, size, 246);
        px.captured = true;
        break;
      }
    }
  }
  px.n = n;
  px.size = size;
  px.steps = uint64_t(n);
  if (size > 256.0) color = n;
  if (n == q.iterations) color = 32 + referenceBand(16, size, 224);
  if (col == 0) color = 0;
  if (q.target) {
    x = x0;
    y = y0;
    size = 0;
    n = 0;
    while (!(size > 256.0) && n < q.iterations) {
      ++n;
      size = referenceStep(x, y, q.p, half);
      double a = std::fabs(q.tsx - x), b = std::fabs(q.tsy - y);
      if (q.tsr * q.tsr > a * a + b * b) {
        color = 156 + referenceBand(32, size, 100);
        px.targetcaught = true;
        break;
      }
    }
    px.targetn = n;
    px.steps += uint64_t(n);
  }
  px.colour = color & 255;
  return px;
}

// Colour index of screen pixel (col, screen row), row 0 at the top.
inline int referenceColor(const zx::render::PictureDescription& q, int col, int screenRow) {
  return plainPixel(q, col, q.height - 1 - screenRow).colour;
}

}  // namespace zxtest
