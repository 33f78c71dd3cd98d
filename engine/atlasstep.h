// SPDX-License-Identifier: MIT
// One step of an atlas orbit: the map step, written as the phase picture's
// (so an atlas orbit is the same orbit the phase picture follows), with its
// tangent vector carried along for the Lyapunov exponent and the orbit's
// turns about (1, 1) counted for the rotation number. D is double or a
// vector of doubles; the vector code and the plain loop take the same
// operations in the same order.
#pragma once
#include <stdint.h>

namespace zx::atlas {

// The tangent vector grows or shrinks by the orbit's Lyapunov exponent.
// It is brought back near 1 by a power of two every so often (at most
// kRescaleSteps steps apart), which is exact: every operation on it is a
// product with the orbit's numbers or a sum of such, so a vector scaled by
// 2^k follows the same path scaled by 2^k, bit for bit. When the rescaling
// happens therefore changes nothing but the count taken out, and the plain
// loop and the lanes may rescale on schedules of their own; both bring the
// vector to the same canonical form (canonical) where it is measured.
constexpr int kRescaleSteps = 64;

// Takes the power of two out of (v1, v2) that leaves the larger component
// in [1, 2), and adds it to scale. Zero, infinite and NaN vectors stay.
inline void canonical(double& v1, double& v2, double& scale) {
  const double a1 = __builtin_fabs(v1), a2 = __builtin_fabs(v2);
  const double m = a1 > a2 ? a1 : a2;
  uint64_t bits;
  __builtin_memcpy(&bits, &m, sizeof bits);
  const int biased = int(bits >> 52);  // m is not negative
  if (biased == 0x7ff || !(m > 0)) return;
  if (biased >= 2 && biased <= 2046) {
    // A product by a power of two is ldexp's result, rounded alike even
    // where the smaller component becomes subnormal, and much cheaper.
    const int e = biased - 1023;
    const uint64_t fbits = uint64_t(1023 - e) << 52;
    double f;
    __builtin_memcpy(&f, &fbits, sizeof f);
    v1 = v1 * f;
    v2 = v2 * f;
    scale += double(e);
    return;
  }
  const int e = __builtin_ilogb(m);
  v1 = __builtin_ldexp(v1, -e);
  v2 = __builtin_ldexp(v2, -e);
  scale += double(e);
}

// Turns about (1, 1) are counted where a step crosses the ray to its left
// (where atan2 jumps): counter-clockwise from above to below, clockwise
// the other way, told by the signs of the offsets from (1, 1) before (dyp)
// and after (dyn) and of the cross product, sign bits alone, so that the
// lanes decide it with the same bits.
inline int turnof(double dyp, double dyn, double cross) {
  const bool sp = __builtin_signbit(dyp), sn = __builtin_signbit(dyn), sc = __builtin_signbit(cross);
  return int(!sp && sn && !sc) - int(sp && !sn && sc);
}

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
