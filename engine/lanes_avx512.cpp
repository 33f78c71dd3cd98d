// SPDX-License-Identifier: MIT
// The AVX-512 lanes: eight orbits per register. Compiled with -mavx512f and
// -mavx512dq and only called when the processor has both. No fused
// multiply-add: every product is rounded on its own, as in the plain loop.
// The tests' lane masks live in the mask registers, beside the vectors.
#include <immintrin.h>

#include "engine/atlaslanes.h"
#include "engine/bound.h"
#include "engine/circlelanes.h"
#include "engine/boundlanes.h"
#include "engine/lanes.h"

namespace zx::render {
namespace {

struct Avx512 {
  using V = __m512d;
  static constexpr bool kHold = true;
  static constexpr int L = 8;
  static V set1(double a) { return _mm512_set1_pd(a); }
  static V load(const double* p) { return _mm512_load_pd(p); }
  static void store(double* p, V v) { _mm512_store_pd(p, v); }
  static V add(V a, V b) { return _mm512_add_pd(a, b); }
  static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
  // As the AVX2 lanes: non-negative doubles (and -inf) are ordered as their
  // bit patterns are as signed integers.
  static __mmask8 gtpos(V a, V b) {
    return _mm512_cmpgt_epi64_mask(_mm512_castpd_si512(a), _mm512_castpd_si512(b));
  }
  static __mmask8 orv(__mmask8 a, __mmask8 b) { return __mmask8(a | b); }
  static int mask(__mmask8 m) { return int(m); }
  static __mmask8 cmpgt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
  static __mmask8 andm(__mmask8 a, __mmask8 b) { return __mmask8(a & b); }
  static __mmask8 andnot(__mmask8 a, __mmask8 b) { return __mmask8(a & ~b); }
  static V blend(__mmask8 m, V a, V b) { return _mm512_mask_blend_pd(m, a, b); }
  static V addwhere(__mmask8 m, V a, V b) { return _mm512_mask_add_pd(b, m, a, b); }
  static __mmask8 cmpngt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NGT_UQ); }
  static __mmask8 cmpne(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_NEQ_UQ); }
  static void storeif(double* p, __mmask8 m, V v) { _mm512_mask_store_pd(p, m, v); }
  static __mmask8 frombits(unsigned bits) { return __mmask8(bits); }
};

}  // namespace

void columnsavx512(const Picture& pic, int c0, int c1, uint8_t* out) {
  // Six groups, 48 orbits in flight: on a family 26 AMD core four left the
  // adders waiting on each step's chain (a fifth to a quarter slower), and
  // eight were no faster in all and less steady in the circle colouring.
  lanesfor<Avx512, 6>(pic, c0, c1, out);
}

uint64_t boundphaseavx512(int64_t steps, uint64_t* sink) { return phasebound<Avx512, 8>(steps, sink); }
uint64_t boundatlasavx512(int64_t steps, uint64_t* sink) { return atlasbound<Avx512, 4>(steps, sink); }

}  // namespace zx::render

namespace zx::atlas {

void orbitsavx512(const Plan& plan, int c0, int c1, Orbit* out) {
  atlaslanes<render::Avx512, 2>(plan, c0, c1, out);
}

}  // namespace zx::atlas
