// SPDX-License-Identifier: MIT
// The AVX2 lanes: four orbits per register. Compiled with -mavx2 and only
// called when the processor has it. No fused multiply-add: every product is
// rounded on its own, as in the plain loop.
#include <immintrin.h>

#include "engine/atlaslanes.h"
#include "engine/bound.h"
#include "engine/circlelanes.h"
#include "engine/boundlanes.h"
#include "engine/lanes.h"

namespace zx::render {
namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr bool kHold = true;
  static constexpr int L = 4;
  static V set1(double a) { return _mm256_set1_pd(a); }
  static V load(const double* p) { return _mm256_load_pd(p); }
  static void store(double* p, V v) { _mm256_store_pd(p, v); }
  static V add(V a, V b) { return _mm256_add_pd(a, b); }
  static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
  // Non-negative doubles (and -inf) are ordered as their bit patterns are
  // as signed integers; the integer compare runs beside the adders, which
  // the step keeps busy.
  static V gtpos(V a, V b) {
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_castpd_si256(a), _mm256_castpd_si256(b)));
  }
  static V orv(V a, V b) { return _mm256_or_pd(a, b); }
  static int mask(V v) { return _mm256_movemask_pd(v); }
  static V cmpgt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
  static V andm(V a, V b) { return _mm256_and_pd(a, b); }
  static V andnot(V a, V b) { return _mm256_andnot_pd(b, a); }
  static V blend(V m, V a, V b) { return _mm256_blendv_pd(a, b, m); }
  static V addwhere(V m, V a, V b) { return _mm256_blendv_pd(b, _mm256_add_pd(a, b), m); }
  static V cmpngt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NGT_UQ); }
  static V cmpne(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_NEQ_UQ); }
  static void storeif(double* p, V m, V v) { store(p, blend(m, load(p), v)); }
  static V frombits(unsigned bits) {
    const __m256i lane = _mm256_set_epi64x(8, 4, 2, 1);
    return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), lane), lane));
  }
};

}  // namespace

void columnsavx2(const Picture& pic, int c0, int c1, uint8_t* out) {
  lanesfor<Avx2, 4>(pic, c0, c1, out);
}

uint64_t boundphaseavx2(int64_t steps, uint64_t* sink) { return phasebound<Avx2, 8>(steps, sink); }
uint64_t boundatlasavx2(int64_t steps, uint64_t* sink) { return atlasbound<Avx2, 3>(steps, sink); }

}  // namespace zx::render

namespace zx::atlas {

void orbitsavx2(const Plan& plan, int c0, int c1, Orbit* out) {
  atlaslanes<render::Avx2, 2>(plan, c0, c1, out);
}

}  // namespace zx::atlas
