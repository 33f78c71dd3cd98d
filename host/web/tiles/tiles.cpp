// SPDX-License-Identifier: MIT
// One tile of either pane, as RGBA for a canvas, computed on the calling
// thread (a worker of the page's pool). The parameters come as the query
// the address reader wrote, the tile's rectangle as numbers beside it.
//
// A phase tile is the render command's picture of the tile's rectangle at
// side x side, index by index in the render command's colours, its left
// column drawn as the picture one column wider to the left has it; an atlas
// tile the atlas command's picture of the tile's region, in the colours of
// its show, with the overlay when the query asks for it.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/atlascolours.h"
#include "cli/atlasoverlay.h"
#include "cli/atlasparams.h"
#include "cli/colours.h"
#include "display/cycling.h"
#include "display/palettetable.h"
#include "host/web/tiles/tileset.h"
#include "params/codec.h"
#include "params/query.h"
#include "params/set.h"
#include "zorpinex/atlas.h"
#include "zorpinex/engine.h"

namespace {

using zx::web::phaseset;
using zx::web::widened;

// What a tile call returns.
enum Result { kDone = 0, kBadQuery = 1, kOutside = 2, kFailed = 3 };

void torgba(const zx::cli::Colours& colours, uint8_t (&rgba)[256][4]) {
  for (size_t i = 0; i < 256; ++i) {
    for (size_t ch = 0; ch < 3; ++ch) rgba[i][ch] = zx::eightbits(colours[3 * i + ch]);
    rgba[i][3] = 255;
  }
}

zx::render::RenderSettings onethread() {
  zx::render::RenderSettings s;
  s.threads = 1;  // the page's pool is the workers; each computes one tile
  s.path = zx::render::fastestpath();
  return s;
}


// Columns first to first + count of the picture of `wide` as RGBA, the top
// row first.
int phasecolumns(const zx::Parameters& wide, int first, int count, uint8_t* out) {
  uint8_t rgba[256][4];
  torgba(zx::cli::cycledcolours(wide.palette, zx::rotationafter(wide.cycle)), rgba);
  uint8_t* at = out;
  const auto done = zx::render::renderrows(zx::descriptionof(wide), onethread(), [&](const uint8_t* row) {
    for (int i = first; i < first + count; ++i, at += 4)
      for (int ch = 0; ch < 4; ++ch) at[ch] = rgba[row[i]][ch];
  });
  return done.status == zx::render::Status::done ? kDone : kFailed;
}

}  // namespace

extern "C" {

// The phase plane's picture of the rectangle at side x side pixels into out
// (side * side * 4 bytes, the top row first). Every picture's leftmost
// column is black; a tile's is drawn as a picture one column wider to the
// left has it, so tiles side by side show no seam: the tile is columns 1
// to side of the render of that wider rectangle, and the same as the
// render of its own rectangle but for its left column. kOutside when the
// render command would correct the rectangle (beyond the plane's ranges):
// then nothing is written.
EMSCRIPTEN_KEEPALIVE int zx_phase_tile(const char* query, double xcorner, double xside, double ycorner,
                                       double yside, int side, uint8_t* out) {
  zx::Parameters fixed;
  bool outside;
  if (!phaseset(query, xcorner, xside, ycorner, yside, side, fixed, outside)) return kBadQuery;
  if (outside) return kOutside;
  return phasecolumns(widened(fixed, 1), 1, side, out);
}

// The left column of that tile alone (side * 4 bytes), for a tile the
// server drew, whose left column is black as a picture's is.
EMSCRIPTEN_KEEPALIVE int zx_phase_edge(const char* query, double xcorner, double xside, double ycorner,
                                       double yside, int side, uint8_t* out) {
  zx::Parameters fixed;
  bool outside;
  if (!phaseset(query, xcorner, xside, ycorner, yside, side, fixed, outside)) return kBadQuery;
  if (outside) return kOutside;
  // Columns 0 and 1 of the wider picture: its pixel is the tile's.
  zx::Parameters edge = widened(fixed, 1);
  edge.xside = 2 * (fixed.xside / fixed.width);
  edge.width = 2;
  return phasecolumns(edge, 1, 1, out);
}

// The atlas of the region hmin..hmax (across) by pmin..pmax (up) at side x
// side cells into out, the top row first.
EMSCRIPTEN_KEEPALIVE int zx_atlas_tile(const char* query, double hmin, double hmax, double pmin, double pmax,
                                       int side, uint8_t* out) {
  zx::cli::AtlasParameters p;
  const auto take = [&](const std::string& n, const std::string& v) {
    return n == "size" ? "not the page's" : zx::cli::setatlasvalue(p, n, v);
  };
  if (!zx::eachqueryitem(query, take).empty()) return kBadQuery;
  p.hmin = hmin;
  p.hmax = hmax;
  p.pmin = pmin;
  p.pmax = pmax;
  p.width = p.height = side;
  if (!zx::cli::checkatlas(p).empty()) return kOutside;
  const zx::atlas::AtlasDescription desc = zx::cli::atlasdescription(p);
  uint8_t rgba[256][4];
  torgba(zx::cli::atlaspalette(p.show, p.maxperiod, p.overlay), rgba);
  std::unique_ptr<zx::cli::Overlay> overlay;
  if (p.overlay) overlay = std::make_unique<zx::cli::Overlay>(desc);
  std::vector<uint8_t> indices(static_cast<size_t>(side));
  long row = 0;
  uint8_t* at = out;
  const auto done = zx::atlas::renderatlas(desc, onethread(), [&](const zx::atlas::Cell* cells) {
    for (int i = 0; i < side; ++i) indices[size_t(i)] = zx::cli::atlasindex(p.show, cells[i]);
    if (overlay) overlay->draw(row++, indices.data());
    for (int i = 0; i < side; ++i, at += 4)
      for (int ch = 0; ch < 4; ++ch) at[ch] = rgba[indices[size_t(i)]][ch];
  });
  return done.status == zx::render::Status::done ? kDone : kFailed;
}

}  // extern "C"
