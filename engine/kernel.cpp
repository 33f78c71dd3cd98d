// SPDX-License-Identifier: MIT
#include <algorithm>

#include "engine/kernel.h"
#include "engine/lanes.h"

namespace zx::render {

namespace {

// One pixel, the plain way: the first pass, its colouring rules, then the
// second pass.
uint8_t pixel(const Picture& pic, int c, int r) {
  const double x0 = double(c) * pic.deltax + pic.xcorner;
  // The row is added to row0 as an integer before the conversion, so a band's row gets exactly the
  // same start value as in the whole picture.
  const double y0 = double(pic.row0 + r) * pic.deltay + pic.ycorner;
  double x = x0, y = y0, size = 0;
  int n = 0;
  int colour = 0;
  // The negated test keeps a NaN size in the loop, so such an orbit runs on to the iteration
  // limit.
  while (!(size > kEscape) && n < pic.iterations) {
    ++n;
    size = mapstep(x, y, pic.p, pic.half);
    if (pic.circle) {
      const double inv1 = pic.icx - x, inv2 = pic.icy - y;
      if (pic.icr2 > inv1 * inv1 + inv2 * inv2) {
        colour = capturecolour(size);
        break;
      }
    }
  }
  if (size > kEscape) colour = n;
  // The limit outranks escape and capture: with a limit of 100, an orbit that escapes at step 100
  // with size 300 gets 32 + 4800 mod 224 = 128, not 100. The lanes' report keeps this order.
  if (n == pic.iterations) colour = limitcolour(size);
  // Blackened before the target pass, which may still colour a pixel of column 0.
  if (c == 0) colour = 0;
  if (pic.target) {
    // The second pass starts the orbit afresh; unless it comes inside the target disc, the first
    // pass's colour stands.
    x = x0;
    y = y0;
    size = 0;
    n = 0;
    while (!(size > kEscape) && n < pic.iterations) {
      ++n;
      size = mapstep(x, y, pic.p, pic.half);
      const double per1 = pic.tsx - x, per2 = pic.tsy - y;
      if (pic.tsr2 > per1 * per1 + per2 * per2) {
        colour = targetcolour(size);
        break;
      }
    }
  }
  // Step counts wrap at 256: an escape at step 300 gives index 44, as the lanes' mask with 0xFF
  // does.
  return uint8_t(colour);
}

}  // namespace

void columnsscalar(const Picture& pic, int c0, int c1, uint8_t* out) {
  for (int c = c0; c < c1; ++c)
    for (int r = 0; r < pic.yres; ++r) *out++ = pixel(pic, c, r);
}

bool pathavailable(Path path) {
  switch (path) {
    case Path::scalar:
      return true;
#if defined(__x86_64__) || defined(__i386__)
    case Path::sse2:
      return true;
    case Path::avx2:
      return __builtin_cpu_supports("avx2");
    case Path::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#else
    case Path::sse2:
    case Path::avx2:
    case Path::avx512:
      return false;
#endif
    case Path::simd128:
#ifdef __wasm_simd128__
      return true;
#else
      return false;
#endif
  }
  return false;
}

Path fastestpath() {
  if (pathavailable(Path::simd128)) return Path::simd128;
  if (pathavailable(Path::avx512)) return Path::avx512;
  if (pathavailable(Path::avx2)) return Path::avx2;
  if (pathavailable(Path::sse2)) return Path::sse2;
  return Path::scalar;
}

const char* pathname(Path path) {
  switch (path) {
    case Path::scalar:
      return "scalar";
    case Path::sse2:
      return "sse2";
    case Path::avx2:
      return "avx2";
    case Path::simd128:
      return "simd128";
    case Path::avx512:
      return "avx512";
  }
  return "?";
}

Picture prepare(const PictureDescription& desc, int firstrow, int rows) {
  Picture pic;
  const int first = std::clamp(firstrow, 0, std::max(desc.height, 0));
  const int left = std::max(desc.height, 0) - first;
  pic.xres = std::max(desc.width, 0);
  // A band that reaches past the top is cut: height 1000, first row 900 and 200 rows asked leave
  // 100. A first row at the height leaves none, and computecolumns then writes nothing.
  pic.yres = rows > 0 ? std::min(rows, left) : left;
  pic.row0 = first;
  pic.xcorner = desc.xcorner;
  pic.ycorner = desc.ycorner;
  // The pixel size comes from the whole picture, whatever band is computed.
  pic.deltax = desc.xside / desc.width;
  pic.deltay = desc.yside / desc.height;
  pic.p = desc.p;
  pic.half = desc.h / 2;
  pic.iterations = desc.iterations;
  pic.circle = desc.coloring == Coloring::circle;
  pic.icx = desc.icx;
  pic.icy = desc.icy;
  pic.icr2 = desc.icr * desc.icr;
  pic.target = desc.target;
  pic.tsx = desc.tsx;
  pic.tsy = desc.tsy;
  pic.tsr2 = desc.tsr * desc.tsr;
  return pic;
}

int chunkcolumns(const Picture& pic, int threads) {
  constexpr int kPixelsPerChunk = 2048;
  // Rounded up to whole columns: 480 rows give (2048 + 479) / 480 = 5 columns.
  const int want = (kPixelsPerChunk + pic.yres - 1) / std::max(pic.yres, 1);
  // At least about four chunks per thread: 640 columns on 64 threads allow 2 each, which overrides
  // the 5 above. The final max keeps narrow pictures from getting a chunk of 0.
  const int fair = pic.xres / (4 * std::max(threads, 1));
  return std::max(1, std::min(want, fair));
}

void computecolumns(const Picture& pic, int c0, int c1, uint8_t* out, Path path) {
  if (c0 >= c1 || pic.yres <= 0) return;
  // Without a single step the lanes have nothing to report; the plain loop
  // gives such a limit its meaning.
  if (pic.iterations < 1) path = Path::scalar;
  // This has to come before the switch, since running instructions the processor lacks would crash
  // the program.
  if (!pathavailable(path)) path = fastestpath();
  switch (path) {
    case Path::scalar:
      columnsscalar(pic, c0, c1, out);
      return;
#if defined(__x86_64__) || defined(__i386__)
    case Path::sse2:
      columnssse2(pic, c0, c1, out);
      return;
    case Path::avx2:
      columnsavx2(pic, c0, c1, out);
      return;
    case Path::avx512:
      columnsavx512(pic, c0, c1, out);
      return;
#else
    case Path::sse2:
    case Path::avx2:
    case Path::avx512:
      break;
#endif
    case Path::simd128:
#ifdef __wasm_simd128__
      columnssimd128(pic, c0, c1, out);
      return;
#else
      break;
#endif
  }
  columnsscalar(pic, c0, c1, out);
}

}  // namespace zx::render
