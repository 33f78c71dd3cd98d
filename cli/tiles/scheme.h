// SPDX-License-Identifier: MIT
// How a view is cut into tiles: a root rectangle of a plane, at zoom z cut
// into 2^z x 2^z tiles of 256 x 256 pixels, tile (x, y) counted from the
// left and from the top. Plain arithmetic, for the tile pyramid on disk and
// the tile server alike.
#pragma once
#include <string>

namespace zx::tiles {

constexpr int kTileSide = 256;
// 2^60 tiles across still count in 64 bits; doubles run out long before.
constexpr int kMaxZoom = 60;
// A tile's pixel must stay above this fraction of the coordinates it lies
// at: below it the pixels' coordinates repeat and the picture turns to
// stripes.
constexpr double kMinRelativePixel = 0x1p-50;

// left and bottom edges, width and height; x grows rightwards, y upwards.
struct Rect {
  double left = 0, width = 0, bottom = 0, height = 0;
};

struct TileIndex {
  int z = 0;
  long long x = 0, y = 0;
};

// Empty, or why there is no such tile ("zoom 61 is above 60", "x 4 is past
// the 4 tiles across at zoom 2").
std::string checkindex(const TileIndex& t);

// The rectangle of a tile of root (the index checked). The edges are the
// root's cut at multiples of its side / 2^z, so that neighbours share them
// exactly.
Rect tilerect(const Rect& root, const TileIndex& t);
// Its right and top edges, as the next tile's left and bottom.
double tileright(const Rect& root, const TileIndex& t);
double tiletop(const Rect& root, const TileIndex& t);

// Empty, or why a tile is too deep for doubles to tell its pixels apart.
std::string checkdigits(const Rect& tile, int z);

// Tiles in the zooms 0 to depth, and the k-th of them in the pyramid's
// fixed order: zoom by zoom, rows from the top, each row from the left.
constexpr int kMaxDepth = 20;
long long pyramidsize(int depth);
TileIndex pyramidtile(long long k);

}  // namespace zx::tiles
