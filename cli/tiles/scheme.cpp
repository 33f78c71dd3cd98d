// SPDX-License-Identifier: MIT
#include "cli/tiles/scheme.h"

#include <cmath>

#include "params/decimal.h"

namespace zx::tiles {

namespace {

// Maps tile indexes to rectangles of the plane, and running numbers to tile indexes. checkindex
// has to pass before an index reaches the rectangle functions, since the shift here needs z from 0
// to 62. checkdigits then takes the rectangle that tilerect made. pyramidsize and pyramidtile
// count alike, so k must lie from 0 to pyramidsize(depth) - 1.
long long across(int z) { return 1LL << z; }

// The side of one tile: an exact power-of-two fraction of the root's.
double tileside(double side, int z) { return std::ldexp(side, -z); }

double furthest(double a, double b) { return std::fmax(std::fabs(a), std::fabs(b)); }

}  // namespace

std::string checkindex(const TileIndex& t) {
  if (t.z < 0 || t.z > kMaxZoom)
    return "zoom " + std::to_string(t.z) + " is not from 0 to " + std::to_string(kMaxZoom);
  const long long n = across(t.z);
  const std::string of = " tiles at zoom " + std::to_string(t.z);
  if (t.x < 0 || t.x >= n) return "x " + std::to_string(t.x) + " is not from 0 to " + std::to_string(n - 1) + " (" +
                                   std::to_string(n) + of + ")";
  if (t.y < 0 || t.y >= n) return "y " + std::to_string(t.y) + " is not from 0 to " + std::to_string(n - 1) + " (" +
                                   std::to_string(n) + of + ")";
  return "";
}

Rect tilerect(const Rect& root, const TileIndex& t) {
  const long long n = across(t.z);
  Rect r;
  r.width = tileside(root.width, t.z);
  r.height = tileside(root.height, t.z);
  r.left = root.left + double(t.x) * r.width;
  // y counts from the top; the rectangle's edge is its bottom.
  r.bottom = root.bottom + double(n - 1 - t.y) * r.height;
  return r;
}

double tileright(const Rect& root, const TileIndex& t) {
  return root.left + double(t.x + 1) * tileside(root.width, t.z);
}

// The factor n - y is the one tilerect uses for the bottom of tile y - 1. At zoom 2, tile y = 1
// gets 4 - 1 = 3 and tile 0 above it 4 - 1 - 0 = 3, so both compute the same edge.
double tiletop(const Rect& root, const TileIndex& t) {
  return root.bottom + double(across(t.z) - t.y) * tileside(root.height, t.z);
}

std::string checkdigits(const Rect& tile, int z) {
  const double px = tile.width / kTileSide, py = tile.height / kTileSide;
  // Doubles lie furthest apart at the largest magnitude, so the edge further from 0 decides.
  const double sx = furthest(tile.left, tile.left + tile.width), sy = furthest(tile.bottom, tile.bottom + tile.height);
  const bool xshort = px < kMinRelativePixel * sx, yshort = py < kMinRelativePixel * sy;
  if (!xshort && !yshort) return "";
  const double pixel = xshort ? px : py, at = xshort ? sx : sy;
  return "zoom " + std::to_string(z) + " is past the digits of a double here (a pixel of " + shortest(pixel) +
         " at coordinates near " + shortest(at) + ")";
}

long long pyramidsize(int depth) {
  long long n = 0;
  for (int z = 0; z <= depth; ++z) n += across(z) * across(z);
  return n;
}

TileIndex pyramidtile(long long k) {
  TileIndex t;
  // Takes whole zooms off k until the rest falls inside one. For k = 7, 1 and then 4 come off,
  // leaving 2 at zoom 2: y = 2 / 4 = 0 and x = 2 % 4 = 2.
  while (k >= across(t.z) * across(t.z)) {
    k -= across(t.z) * across(t.z);
    ++t.z;
  }
  t.y = k / across(t.z);
  t.x = k % across(t.z);
  return t;
}

}  // namespace zx::tiles
