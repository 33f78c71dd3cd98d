// One step of the discretized predator-prey map, shared by the renderer,
// the orbit explorer and the title picture. The order and grouping of the
// operations fix the last bits of every picture: keep them as they are.
#pragma once

namespace zx {

// The orbit has escaped when size is above this, strictly.
constexpr double kEscape = 256.0;

// Replaces (px, py) by its image under the map with inner step inner and
// half = h / 2; returns the new point's squared distance from the origin.
inline double mapstep(double& px, double& py, double inner, double half) {
  const double xy = px * py;
  const double u = px - xy;      // f(x, y)
  const double w = (-py) + xy;   // g(x, y)
  const double a = inner * u + px;   // the inner point P + p F(P)
  const double b = inner * w + py;
  const double ab = a * b;
  const double c = ((a - ab) + u) * half + px;
  const double d = (((-b) + ab) + w) * half + py;
  px = c;
  py = d;
  return px * px + py * py;
}

}  // namespace zx
