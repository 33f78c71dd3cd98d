// SPDX-License-Identifier: MIT
// The engine's arithmetic, inside the library: one picture's numbers fixed
// once, and the code that turns a run of columns into colour indices. The
// plain loop, the SSE2, AVX2 and AVX-512 lanes and the WebAssembly SIMD lanes
// give the same index for every pixel.
#pragma once
#include <cstdint>

#include "zorpinex/engine.h"

namespace zx::render {

// Everything one picture (or one band of its rows) needs, fixed before the
// first pixel.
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

// The arithmetic's view of desc for rows firstrow to firstrow + rows - 1
// (row 0 is the bottom; rows = 0: up to the top). A picture computed band
// by band is the same, pixel for pixel, as one computed at once.
Picture prepare(const PictureDescription& desc, int firstrow = 0, int rows = 0);

// Colour indices of columns c0 to c1 - 1: column c0 first, each column from
// row row0 up, yres bytes each. Touches nothing but its arguments.
void computecolumns(const Picture& pic, int c0, int c1, uint8_t* out, Path path);

// The paths themselves (same contract, iterations at least 1).
void columnsscalar(const Picture& pic, int c0, int c1, uint8_t* out);
void columnssse2(const Picture& pic, int c0, int c1, uint8_t* out);
void columnsavx2(const Picture& pic, int c0, int c1, uint8_t* out);
void columnsavx512(const Picture& pic, int c0, int c1, uint8_t* out);
void columnssimd128(const Picture& pic, int c0, int c1, uint8_t* out);

// Columns a thread computes in one go, in either way of receiving a
// picture: enough pixels to keep its lanes refilled, few enough that every
// thread gets work.
int chunkcolumns(const Picture& pic, int threads);

}  // namespace zx::render
