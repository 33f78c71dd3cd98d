// SPDX-License-Identifier: MIT
#include "cli/tiles/tile.h"

#include <vector>

#include "cli/pngfile.h"
#include "cli/atlascolours.h"
#include "display/cycling.h"

namespace zx::tiles {

namespace {

// As the render command labels its pictures.
cli::TextChunks phasetext(const Parameters& p) {
  cli::TextChunks t;
  for (const auto& n : parameternames()) t.emplace_back(n, valuetext(p, n));
  t.emplace_back("Software", "zorpinex");
  return t;
}

cli::TextChunks atlastext(const atlas::AtlasDescription& a) {
  return {{"plane", "atlas"},
          {"hmin", shortest(a.hmin)},
          {"hmax", shortest(a.hmax)},
          {"pmin", shortest(a.pmin)},
          {"pmax", shortest(a.pmax)},
          {"Software", "zorpinex"}};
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

atlas::AtlasDescription tileatlas(const View& v, const TileIndex& t) {
  const Rect root = rootrect(v);
  const Rect r = tilerect(root, t);
  atlas::AtlasDescription a;
  a.hmin = r.left;
  a.hmax = tileright(root, t);
  a.pmin = r.bottom;
  a.pmax = tiletop(root, t);
  a.width = a.height = kTileSide;
  a.starts = atlas::defaultstarts();
  return a;
}

render::Status writetile(FILE* f, const std::string& name, const View& v, const TileIndex& t,
                         const render::RenderSettings& settings) {
  if (v.plane == Plane::phase) {
    const Parameters p = tileparameters(v, t);
    cli::PngWriter png(f, name, p.width, p.height, cli::cycledcolours(p.palette, rotationafter(p.cycle)), phasetext(p));
    const render::Outcome o =
        render::renderrows(descriptionof(p), settings, [&](const uint8_t* row) { png.row(row); });
    if (o.status == render::Status::done) png.finish();
    return o.status;
  }
  const atlas::AtlasDescription a = tileatlas(v, t);
  // The atlas command's colours of its zones.
  cli::PngWriter png(f, name, a.width, a.height, cli::atlaspalette(cli::AtlasShow::zones, a.maxperiod, false),
                     atlastext(a));
  std::vector<uint8_t> zones(size_t(a.width));
  const render::Outcome o = atlas::renderatlas(a, settings, [&](const atlas::Cell* row) {
    for (size_t i = 0; i < zones.size(); ++i) zones[i] = cli::atlasindex(cli::AtlasShow::zones, row[i]);
    png.row(zones.data());
  });
  if (o.status == render::Status::done) png.finish();
  return o.status;
}

}  // namespace zx::tiles
