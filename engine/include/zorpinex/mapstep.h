// SPDX-License-Identifier: MIT
// One step of the discretized predator-prey map, shared by the renderer,
// the orbit explorer and the title picture. The order and grouping of the
// operations fix the last bits of every picture: keep them as they are.
#pragma once
#include <type_traits>

namespace zx {

// The orbit has escaped when size is above this, strictly.
constexpr double kEscape = 256.0;

// Replaces (px, py) by its image under the map with inner step inner and
// half = h / 2; returns the new point's squared distance from the origin.
// D is double, or a vector of doubles stepping several points at once with
// the same operations lane by lane (the compiler's vector types); the
// steps are doubles, or D itself where each lane has steps of its own
// (mapstep<D, D>).
template <class D, class S = double>
inline D mapstep(D& px, D& py, std::type_identity_t<S> inner, std::type_identity_t<S> half) {
  const D xy = px * py;
  const D u = px - xy;      // f(x, y)
  const D w = (-py) + xy;   // g(x, y)
  const D a = inner * u + px;   // the inner point P + p F(P)
  const D b = inner * w + py;
  const D ab = a * b;
  const D c = ((a - ab) + u) * half + px;
  const D d = (((-b) + ab) + w) * half + py;
  px = c;
  py = d;
  return px * px + py * py;
}

}  // namespace zx
