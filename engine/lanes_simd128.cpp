// SPDX-License-Identifier: MIT
// The WebAssembly SIMD lanes: two orbits per register, for the web page.
// WebAssembly has no fused multiply-add in its SIMD set: every product is
// rounded on its own, as in the plain loop. Native builds compile nothing
// here.
#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include "engine/atlaslanes.h"
#include "engine/bound.h"
#include "engine/circlelanes.h"
#include "engine/boundlanes.h"
#include "engine/lanes.h"

namespace zx::render {
namespace {

// The map step wants a vector of doubles for the compiler's operators;
// the intrinsics take the untyped v128_t, which is the same register.
struct Simd128 {
  using V = __f64x2;
  static constexpr bool kHold = false;
  static constexpr int L = 2;
  static v128_t u(V a) { return (v128_t)a; }
  static V f(v128_t a) { return (V)a; }
  static V set1(double a) { return f(wasm_f64x2_splat(a)); }
  static V load(const double* p) { return f(wasm_v128_load(p)); }
  static void store(double* p, V v) { wasm_v128_store(p, u(v)); }
  static V add(V a, V b) { return f(wasm_f64x2_add(u(a), u(b))); }
  static V mul(V a, V b) { return f(wasm_f64x2_mul(u(a), u(b))); }
  static V gtpos(V a, V b) { return f(wasm_f64x2_gt(u(a), u(b))); }
  static V orv(V a, V b) { return f(wasm_v128_or(u(a), u(b))); }
  static int mask(V v) { return int(wasm_i64x2_bitmask(u(v))); }
  static V cmpgt(V a, V b) { return f(wasm_f64x2_gt(u(a), u(b))); }
  static V andm(V a, V b) { return f(wasm_v128_and(u(a), u(b))); }
  static V andnot(V a, V b) { return f(wasm_v128_andnot(u(a), u(b))); }
  static V blend(V m, V a, V b) { return f(wasm_v128_bitselect(u(b), u(a), u(m))); }
  static V addwhere(V m, V a, V b) { return blend(m, b, add(a, b)); }
  static V cmpngt(V a, V b) { return f(wasm_v128_not(wasm_f64x2_gt(u(a), u(b)))); }
  static V cmpne(V a, V b) { return f(wasm_f64x2_ne(u(a), u(b))); }
  static void storeif(double* p, V m, V v) { store(p, blend(m, load(p), v)); }
  static V frombits(unsigned bits) {
    return f(wasm_i64x2_make(-(long long)(bits & 1), -(long long)((bits >> 1) & 1)));
  }
};

}  // namespace

void columnssimd128(const Picture& pic, int c0, int c1, uint8_t* out) {
  lanesfor<Simd128, 4>(pic, c0, c1, out);
}

uint64_t boundphasesimd128(int64_t steps, uint64_t* sink) { return phasebound<Simd128, 8>(steps, sink); }
uint64_t boundatlassimd128(int64_t steps, uint64_t* sink) { return atlasbound<Simd128, 4>(steps, sink); }

}  // namespace zx::render
namespace zx::atlas {

void orbitssimd128(const Plan& plan, int c0, int c1, Orbit* out) {
  atlaslanes<render::Simd128, 4>(plan, c0, c1, out);
}

}  // namespace zx::atlas

#endif
