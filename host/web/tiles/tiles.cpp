// SPDX-License-Identifier: MIT
// One tile of either pane, as RGBA for a canvas, computed on the calling
// thread (a worker of the page's pool). The parameters come as the query
// the address reader wrote, the tile's rectangle as numbers beside it.
//
// A phase tile is the render command's picture of the tile's rectangle at
// side x side, index by index in the render command's colours; an atlas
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
#include "host/web/tiles/query.h"
#include "params/codec.h"
#include "params/set.h"
#include "zorpinex/atlas.h"
#include "zorpinex/engine.h"

namespace {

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

}  // namespace

extern "C" {

// The phase plane's picture of the rectangle at side x side pixels into out
// (side * side * 4 bytes, the top row first). kOutside when the render
// command would correct the rectangle (beyond the plane's ranges): then
// nothing is written.
EMSCRIPTEN_KEEPALIVE int zx_phase_tile(const char* query, double xcorner, double xside, double ycorner,
                                       double yside, int side, uint8_t* out) {
  zx::Parameters p = zx::defaultparameters();
  zx::ParameterReader reader(p, zx::ParameterReader::Repeats::lastcounts);
  if (!tiles::eachitem(query, [&](const std::string& n, const std::string& v) { return reader.read(n, v); }).empty())
    return kBadQuery;
  p.xcorner = xcorner;
  p.xside = xside;
  p.ycorner = ycorner;
  p.yside = yside;
  p.width = p.height = side;
  const zx::Parameters fixed = zx::corrected(p, nullptr);
  if (fixed.xcorner != xcorner || fixed.xside != xside || fixed.ycorner != ycorner || fixed.yside != yside)
    return kOutside;
  uint8_t rgba[256][4];
  torgba(zx::cli::cycledcolours(fixed.palette, zx::rotationafter(fixed.cycle)), rgba);
  uint8_t* at = out;
  const auto done = zx::render::renderrows(zx::descriptionof(fixed), onethread(), [&](const uint8_t* row) {
    for (int i = 0; i < side; ++i, at += 4)
      for (int ch = 0; ch < 4; ++ch) at[ch] = rgba[row[i]][ch];
  });
  return done.status == zx::render::Status::done ? kDone : kFailed;
}

// The atlas of the region hmin..hmax (across) by pmin..pmax (up) at side x
// side cells into out, the top row first.
EMSCRIPTEN_KEEPALIVE int zx_atlas_tile(const char* query, double hmin, double hmax, double pmin, double pmax,
                                       int side, uint8_t* out) {
  zx::cli::AtlasParameters p;
  const auto take = [&](const std::string& n, const std::string& v) {
    return n == "size" ? "not the page's" : zx::cli::setatlasvalue(p, n, v);
  };
  if (!tiles::eachitem(query, take).empty()) return kBadQuery;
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
