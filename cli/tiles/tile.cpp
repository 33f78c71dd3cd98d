// SPDX-License-Identifier: MIT
#include "cli/tiles/tile.h"

#include "cli/picturepng.h"
#include "params/decimal.h"

namespace zx::tiles {

namespace {

// The plane and the region, then what else makes the tile, as its view
// lists it.
cli::TextChunks atlastext(const View& v, const cli::AtlasParameters& a) {
  cli::TextChunks t = {{"plane", "atlas"}};
  View tile = v;
  tile.atlas = a;
  for (auto& item : viewitems(tile)) t.push_back(std::move(item));
  t.emplace_back("Software", "zorpinex");
  return t;
}

}  // namespace

std::string checktile(const View& v, const TileIndex& t) {
  if (std::string err = checkindex(t); !err.empty()) return err;
  const Rect r = tilerect(rootrect(v), t);
  if (std::string err = checkdigits(r, t.z); !err.empty()) return err;
  if (v.plane == Plane::phase) {
    // A picture starts within the corners' ranges; a tile beyond them is
    // not a picture the render command would draw.
    if (clampxcorner(r.left) != r.left)
      return "the tile's left edge " + shortest(r.left) + " is outside -8 to 8, where pictures start";
    if (clampycorner(r.bottom) != r.bottom)
      return "the tile's bottom edge " + shortest(r.bottom) + " is outside -6 to 6, where pictures start";
  }
  return "";
}

Parameters tileparameters(const View& v, const TileIndex& t) {
  Parameters p = rootparameters(v);
  const Rect r = tilerect(rootrect(v), t);
  p.xcorner = r.left;
  p.xside = r.width;
  p.ycorner = r.bottom;
  p.yside = r.height;
  return p;
}

cli::AtlasParameters tileatlas(const View& v, const TileIndex& t) {
  const Rect root = rootrect(v);
  const Rect r = tilerect(root, t);
  cli::AtlasParameters a = v.atlas;
  a.hmin = r.left;
  a.hmax = tileright(root, t);
  a.pmin = r.bottom;
  a.pmax = tiletop(root, t);
  a.width = a.height = kTileSide;
  a.overlay = false;
  return a;
}

render::Status writetile(FILE* f, const std::string& name, const View& v, const TileIndex& t,
                         const render::RenderSettings& settings) {
  if (v.plane == Plane::phase) {
    const Parameters p = tileparameters(v, t);
    return cli::writepicturepng(f, name, p, cli::picturechunks(p), settings);
  }
  const cli::AtlasParameters a = tileatlas(v, t);
  return cli::writeatlaspng(f, name, a, atlastext(v, a), settings);
}

}  // namespace zx::tiles
