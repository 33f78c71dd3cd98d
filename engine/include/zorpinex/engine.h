// SPDX-License-Identifier: MIT
// The zorpinex engine: pictures of the discretized predator-prey map
//
//     x' = x - xy,   y' = -y + xy,
//
// stepped by P -> P + (h/2) [F(P) + F(P + p F(P))], every pixel of a
// rectangle of the phase plane coloured by how its orbit behaves. A picture
// description goes in, colour indices (0 to 255) come out, computed on as
// many threads as asked, with vector code chosen at run time; every index
// equals the plain scalar loop's on every path and machine.
//
// This header is all a program needs; it links the engine library alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zx::render {

enum class Coloring {
  zmag,    // how soon the orbit escapes, or how large it is at the limit
  circle,  // as zmag, and how soon it comes near the invariant circle's point
};

// A picture as its user describes it. Row 0 is the bottom of the picture,
// column 0 its left edge, which is always black.
struct PictureDescription {
  double xcorner = 0, xside = 0, ycorner = 0, yside = 0;  // the phase-plane rectangle
  double h = 0, p = 0;                                    // the step and the inner step
  int iterations = 0;                                     // the iteration limit, at least 1
  Coloring coloring = Coloring::zmag;
  double icx = 0, icy = 0, icr = 0;  // the invariant circle's point and radius (circle colouring)
  bool target = false;               // the target-set pass over the first one
  double tsx = 0, tsy = 0, tsr = 0;
  int width = 0, height = 0;  // pixels, 1 to kMaxSide each
};

// The longest side of a picture (PNG readers commonly refuse more).
constexpr int kMaxSide = 1000000;

// The vector code. A path the processor lacks falls back to the fastest one
// it has; all give the same indices.
enum class Path { scalar, sse2, avx2, simd128, avx512 };
bool pathavailable(Path path);
Path fastestpath();
const char* pathname(Path path);

struct RenderSettings {
  int threads = 1;             // computing threads, the calling one among them
  Path path = fastestpath();
  // Asked on the calling thread after each column (columns) or each run of
  // columns it computed (rows); true ends the picture early. Empty: never.
  std::function<bool()> stop;
};

enum class Status {
  done,      // every pixel was handed over
  stopped,   // take returned false, or stop said so
  badsize,   // a side below 1 or above kMaxSide: nothing was computed
  nomemory,  // the engine's buffers could not be had: nothing was computed
};

struct Outcome {
  Status status = Status::done;
  // Threads that computed, the calling one among them: fewer than asked
  // when the system would not start more (the picture is still complete).
  int threads = 0;
};

// What a status means, in a few words ("a side is below 1 or above 1000000").
const char* describe(Status status);

// Columns from left to right, on the calling thread: take(col, colours) gets
// each column's height indices, the bottom row first, and returns false to
// stop. Once this returns no worker runs. An exception from take or stop ends
// the picture and is thrown here, after the workers have stopped.
using ColumnTake = std::function<bool(int col, const uint8_t* colours)>;
Outcome renderpicture(const PictureDescription& desc, const RenderSettings& settings, const ColumnTake& take);

// Rows from the top down, to one writer: the picture is computed a band of
// rows at a time, and while the threads compute one band a thread of its own
// hands the band before to put(row), width indices from the left. progress
// (optional) is told on the calling thread of the pixels computed since it
// was last told. Memory is bounded by the width and bandbytes, never by the
// area. An exception from put, progress or stop ends the picture and is
// thrown here once no thread is left running.
//
// range picks some of the rows (a band of a poster computed on one machine
// of many): they are computed exactly as in the whole picture.
using RowPut = std::function<void(const uint8_t* row)>;
using Progress = std::function<void(long long pixels)>;
constexpr size_t kBandBytes = size_t(8) << 20;  // about this many indices a band
struct RowRange {
  int top = 0;    // the first row, counted from the top (0: the top row)
  int count = 0;  // rows from there down; 0: to the bottom
};
Outcome renderrows(const PictureDescription& desc, const RenderSettings& settings, const RowPut& put,
                   const Progress& progress = {}, size_t bandbytes = kBandBytes, const RowRange& range = {});

// Rows in each band of renderrows for a picture of this size: at most about
// bandbytes indices, and a tall picture has at least kMinBands bands of at
// least kMinBandRows rows, so that the last band's encoding is short.
constexpr size_t kMinBands = 32;
constexpr size_t kMinBandRows = 64;
int bandrows(const PictureDescription& desc, size_t bandbytes = kBandBytes);

}  // namespace zx::render
