// One step of an atlas orbit: the map step, written as the phase picture's
// (so an atlas orbit is the same orbit the phase picture follows), with its
// tangent vector carried along for the Lyapunov exponent and the orbit's
// turns about (1, 1) counted for the rotation number. D is double or a
// vector of doubles; the vector code and the plain loop take the same
// operations in the same order.
#pragma once

namespace zx::atlas {

// The tangent vector is kept between 2^-kRescale and 2^kRescale in size by
// exact powers of two, taken out and counted in log2 units.
constexpr int kRescale = 100;
constexpr double kBig = 0x1p100, kSmall = 0x1p-100;

// One step of (x, y) with inner step inner and half = h / 2, and of the
// tangent vector (v1, v2) under the map's Jacobian there. Returns the new
// point's squared distance from the origin.
template <class D>
inline D atlasmap(D& x, D& y, D& v1, D& v2, D inner, D half) {
  const D xy = x * y;
  const D u = x - xy;     // f(x, y)
  const D w = (-y) + xy;  // g(x, y)
  const D a = inner * u + x;  // the inner point P + p F(P)
  const D b = inner * w + y;
  // The tangent of F at P, then at the inner point, whose own tangent is
  // v + p DF(P) v.
  const D t1 = (1.0 - y) * v1 - x * v2;
  const D t2 = y * v1 + (x - 1.0) * v2;
  const D s1 = inner * t1 + v1;
  const D s2 = inner * t2 + v2;
  const D r1 = (1.0 - b) * s1 - a * s2;
  const D r2 = b * s1 + (a - 1.0) * s2;
  const D ab = a * b;
  const D c = ((a - ab) + u) * half + x;
  const D d = (((-b) + ab) + w) * half + y;
  v1 = (t1 + r1) * half + v1;
  v2 = (t2 + r2) * half + v2;
  x = c;
  y = d;
  return x * x + y * y;
}

}  // namespace zx::atlas
