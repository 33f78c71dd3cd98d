// One step of the discretized predator-prey map, shared by the renderer,
// the orbit explorer and the title picture. The order and grouping of the
// operations fix the last bits of every picture: keep them as they are.
#pragma once

namespace zx {

// The orbit has escaped when size is above this, strictly.
constexpr double kEscape = 256.0;

// Replaces (x, y) by its image under the map with inner step p and
// half = h / 2; returns the new point's squared distance from the origin.
inline double mapstep(double& x, double& y, double p, double half) {
  const double xy = x * y;
  const double u = x - xy;      // f(x, y)
  const double w = (-y) + xy;   // g(x, y)
  const double a = p * u + x;   // the inner point P + p F(P)
  const double b = p * w + y;
  const double ab = a * b;
  const double c = ((a - ab) + u) * half + x;
  const double d = (((-b) + ab) + w) * half + y;
  x = c;
  y = d;
  return x * x + y * y;
}

}  // namespace zx
