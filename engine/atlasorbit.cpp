// SPDX-License-Identifier: MIT
// The plain run of one atlas orbit: the reference every vector path equals.
#include "engine/atlaskernel.h"
#include "engine/bound.h"
#include "engine/atlasstep.h"
#include "zorpinex/mapstep.h"

namespace zx::atlas {

// Steps one orbit through atlasmap for plan.transient steps to settle, then plan.measure steps to
// measure, and returns both end states. Scale and turns restart at the boundary, so they cover the
// measured stretch alone; an orbit that escapes during the transient leaves the boundary fields at
// Orbit's defaults. The second half holds scalar throughput loops over the same steps and the
// dispatchers that choose a loop by Path.
Orbit plainorbit(const Plan& plan, double h, double p, const Start& s) {
  Orbit o;
  double x = s.x, y = s.y, v1 = 1, v2 = 0, scale = 0;
  long long turns = 0;
  const double half = h / 2;
  const long long total = (long long)plan.transient + plan.measure;
  for (long long n = 0; n < total; ++n) {
    // Normalising before scale is cleared keeps the transient's growth out of the measurement: (6,
    // 1) becomes (1.5, 0.25), and the 2 added to scale is dropped.
    if (n == plan.transient) {
      canonical(v1, v2, scale);
      o.xt = x;
      o.yt = y;
      o.v1t = v1;
      o.v2t = v2;
      scale = 0;
      turns = 0;
    }
    // Taken before atlasmap, which overwrites x and y in place.
    const double dxp = x - 1.0, dyp = y - 1.0;
    const double size = atlasmap(x, y, v1, v2, p, half);
    const double dxn = x - 1.0, dyn = y - 1.0;
    // From (0, 1.5) to (0, 0.5) dyp is 0.5, dyn is -0.5 and the cross product 1, so this adds one
    // turn.
    turns += turnof(dyp, dyn, dxp * dyn - dyp * dxn);
    if (n % kRescaleSteps == kRescaleSteps - 1) canonical(v1, v2, scale);
    // Tested last, so the escaping step's turn and tangent are kept; a NaN size compares false and
    // the loop runs on.
    if (size > kEscape) {
      o.escaped = true;
      break;
    }
  }
  canonical(v1, v2, scale);
  o.x = x;
  o.y = y;
  o.v1 = v1;
  o.v2 = v2;
  o.scale = scale;
  o.turns = double(turns);
  return o;
}

}  // namespace zx::atlas

namespace zx::render {

namespace {

// The plain loop's step and tests, one orbit, nothing leaving the loop.
uint64_t plainphasebound(int64_t steps, uint64_t* sink) {
  double x = 1.470269, y = 0.549898;
  int seen = 0;
  for (int64_t n = 0; n < steps; ++n) {
    const double size = mapstep(x, y, 0.739, 0.739 / 2);
    const double a = 1.470269 - x, b = 0.549898 - y, c = 1.81179 - x, d = 2.242316 - y;
    // Joined with | rather than ||, so each step evaluates all three tests.
    seen += (size > kEscape) | (0.0425 > a * a + b * b) | (0.0425 > c * c + d * d);
  }
  *sink += uint64_t(x * 1e6) + uint64_t(seen);
  return uint64_t(steps);
}

uint64_t plainatlasbound(int64_t steps, uint64_t* sink) {
  double x = 1.470269, y = 0.549898, v1 = 1, v2 = 0;
  long long turns = 0;
  int seen = 0;
  for (int64_t n = 0; n < steps; ++n) {
    const double dxp = x - 1.0, dyp = y - 1.0;
    const double size = atlas::atlasmap(x, y, v1, v2, 0.739, 0.739 / 2);
    const double dxn = x - 1.0, dyn = y - 1.0;
    turns += atlas::turnof(dyp, dyn, dxp * dyn - dyp * dxn);
    seen += size > kEscape;
  }
  *sink += uint64_t(x * 1e6) + uint64_t(v1) + uint64_t(turns) + uint64_t(seen);
  return uint64_t(steps);
}

}  // namespace

uint64_t boundphasescalar(int64_t steps, uint64_t* sink) { return plainphasebound(steps, sink); }
uint64_t boundatlasscalar(int64_t steps, uint64_t* sink) { return plainatlasbound(steps, sink); }

uint64_t boundphase(Path path, int64_t steps, uint64_t* sink) {
  // Replaced before the switch, so an unavailable path's own loop is not entered.
  if (!pathavailable(path)) path = fastestpath();
  switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case Path::sse2:
      return boundphasesse2(steps, sink);
    case Path::avx2:
      return boundphaseavx2(steps, sink);
    case Path::avx512:
      return boundphaseavx512(steps, sink);
#endif
#ifdef __wasm_simd128__
    case Path::simd128:
      return boundphasesimd128(steps, sink);
#endif
    default:
      return boundphasescalar(steps, sink);
  }
}

uint64_t boundatlas(Path path, int64_t steps, uint64_t* sink) {
  if (!pathavailable(path)) path = fastestpath();
  switch (path) {
#if defined(__x86_64__) || defined(__i386__)
    case Path::sse2:
      return boundatlassse2(steps, sink);
    case Path::avx2:
      return boundatlasavx2(steps, sink);
    case Path::avx512:
      return boundatlasavx512(steps, sink);
#endif
#ifdef __wasm_simd128__
    case Path::simd128:
      return boundatlassimd128(steps, sink);
#endif
    // Also takes paths whose cases are not built for this target.
    default:
      return boundatlasscalar(steps, sink);
  }
}

}  // namespace zx::render
