// The renderer's arithmetic: one picture's parameters fixed once, and the
// code that turns a run of columns into colour indices. The plain loop,
// the SSE2 lanes, the AVX2 lanes and the WebAssembly SIMD lanes give the
// same index for every pixel; the vector code is chosen at run time from what the processor
// offers (in a web page, SIMD is part of the build).
#pragma once
#include <cstdint>

namespace zx::render {

// Everything one picture needs, fixed before the first pixel.
struct Picture {
  int xres = 0, yres = 0;         // columns, and rows computed per column
  int row0 = 0;                   // the first computed row's place in the whole picture
  double xcorner = 0, ycorner = 0;
  double deltax = 0, deltay = 0;  // phase-plane size of one pixel
  double p = 0, half = 0;         // inner step and h / 2
  int iterations = 0;
  bool circle = false;            // invariant-circle capture in the first pass
  double icx = 0, icy = 0, icr2 = 0;
  bool target = false;            // the target-set pass
  double tsx = 0, tsy = 0, tsr2 = 0;
};

enum class Path { scalar, sse2, avx2, simd128 };

bool pathavailable(Path path);
Path fastestpath();
const char* pathname(Path path);

// The path pictures are computed with: the fastest one unless a path has
// been chosen (tests and benchmarks compare them). A path the processor
// lacks falls back to the fastest it has.
void setrenderpath(Path path);
void resetrenderpath();
Path renderpath();

// Colour indices (low 8 bits) of columns c0 to c1 - 1: column c0 first,
// each column from row row0 (row 0 is the bottom of the picture) up, yres
// bytes each.
// Touches nothing but its arguments: safe on any thread.
void computecolumns(const Picture& pic, int c0, int c1, uint8_t* out, Path path);

// The paths themselves (same contract, iterations at least 1).
void columnsscalar(const Picture& pic, int c0, int c1, uint8_t* out);
void columnssse2(const Picture& pic, int c0, int c1, uint8_t* out);
void columnsavx2(const Picture& pic, int c0, int c1, uint8_t* out);
void columnssimd128(const Picture& pic, int c0, int c1, uint8_t* out);

}  // namespace zx::render
