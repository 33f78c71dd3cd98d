// The WebAssembly SIMD lanes: two orbits per register, for the web page.
// WebAssembly has no fused multiply-add in its SIMD set: every product is
// rounded on its own, as in the plain loop. Native builds compile nothing
// here.
#ifdef __wasm_simd128__
#include <wasm_simd128.h>

#include "engine/render_lanes.h"

namespace zx::render {
namespace {

struct Simd128 {
  using V = v128_t;
  static constexpr int L = 2;
  static V set1(double a) { return wasm_f64x2_splat(a); }
  static V load(const double* p) { return wasm_v128_load(p); }
  static void store(double* p, V v) { wasm_v128_store(p, v); }
  static V add(V a, V b) { return wasm_f64x2_add(a, b); }
  static V sub(V a, V b) { return wasm_f64x2_sub(a, b); }
  static V mul(V a, V b) { return wasm_f64x2_mul(a, b); }
  static V gtpos(V a, V b) { return wasm_f64x2_gt(a, b); }
  static V orv(V a, V b) { return wasm_v128_or(a, b); }
  static int mask(V v) { return int(wasm_i64x2_bitmask(v)); }
};

}  // namespace

void columnssimd128(const Picture& pic, int c0, int c1, uint8_t* out) {
  lanesfor<Simd128, 4>(pic, c0, c1, out);
}

}  // namespace zx::render
#endif
