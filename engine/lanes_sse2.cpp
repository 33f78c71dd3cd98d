// SPDX-License-Identifier: MIT
// The SSE2 lanes: two orbits per register, the baseline of every x86-64
// processor.
#include <emmintrin.h>

#include "engine/atlaslanes.h"
#include "engine/bound.h"
#include "engine/circlelanes.h"
#include "engine/boundlanes.h"
#include "engine/lanes.h"

namespace zx::render {
namespace {

// A comparison fills each lane with all ones or all zeros, and the logical operations take that
// result as their mask.
struct Sse2 {
  using V = __m128d;
  static constexpr bool kHold = false;
  static constexpr int L = 2;
  static V set1(double a) { return _mm_set1_pd(a); }
  // p must be 16-byte aligned, here and in store.
  static V load(const double* p) { return _mm_load_pd(p); }
  static void store(double* p, V v) { _mm_store_pd(p, v); }
  static V add(V a, V b) { return _mm_add_pd(a, b); }
  static V mul(V a, V b) { return _mm_mul_pd(a, b); }
  // SSE2 has no 64-bit integer compare, so this one stays in floating point.
  static V gtpos(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static V orv(V a, V b) { return _mm_or_pd(a, b); }
  static int mask(V v) { return _mm_movemask_pd(v); }
  static V cmpgt(V a, V b) { return _mm_cmpgt_pd(a, b); }
  static V andm(V a, V b) { return _mm_and_pd(a, b); }
  // a and not b: the intrinsic inverts its first operand, hence the swap.
  static V andnot(V a, V b) { return _mm_andnot_pd(b, a); }
  // b where m is set, else a. Every bit of m counts, so a sign bit alone would mix the two values.
  static V blend(V m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, b), _mm_andnot_pd(m, a)); }
  static V addwhere(V m, V a, V b) { return blend(m, b, _mm_add_pd(a, b)); }
  // Also true when either operand is NaN, where cmpgt is false.
  static V cmpngt(V a, V b) { return _mm_cmpngt_pd(a, b); }
  static V cmpne(V a, V b) { return _mm_cmpneq_pd(a, b); }
  static void storeif(double* p, V m, V v) { store(p, blend(m, load(p), v)); }
  static V frombits(unsigned bits) {
    // The high lane comes first: bits = 2 gives lane 1 all ones (-1) and lane 0 zero.
    return _mm_castsi128_pd(_mm_set_epi64x(-(long long)((bits >> 1) & 1), -(long long)(bits & 1)));
  }
};

}  // namespace

void columnssse2(const Picture& pic, int c0, int c1, uint8_t* out) {
  lanesfor<Sse2, 4>(pic, c0, c1, out);
}

uint64_t boundphasesse2(int64_t steps, uint64_t* sink) { return phasebound<Sse2, 8>(steps, sink); }
uint64_t boundatlassse2(int64_t steps, uint64_t* sink) { return atlasbound<Sse2, 4>(steps, sink); }

}  // namespace zx::render

namespace zx::atlas {

void orbitssse2(const Plan& plan, int c0, int c1, Orbit* out) {
  atlaslanes<render::Sse2, 4>(plan, c0, c1, out);
}

}  // namespace zx::atlas
