// SPDX-License-Identifier: MIT
// The one pixel under the pointer on the phase pane: what happens to its
// orbit (how many steps it takes to escape, to be caught by the invariant
// circle or the target set, or that it stays to the limit) beside the
// colour index the tile shows there. The index is the engine's plain loop's
// (its scalar path), with the tile's own numbers; the story is that loop's
// orbit told step by step.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "host/web/tiles/tileset.h"
#include "params/set.h"
#include "zorpinex/engine.h"
#include "zorpinex/mapstep.h"

namespace {

struct Story {
  const char* kind = "escapes";  // escapes, circle, target or stays
  int n = 0;
};

// The orbit of the pixel (column c, row r from the bottom) of desc as the
// plain loop walks it, from the numbers it takes: the first pass with the
// circle's capture, then the target set's pass, which has the last word
// when it catches.
Story storyof(const zx::render::PictureDescription& desc, int c, int r) {
  struct {
    double deltax, deltay, p, half, icx, icy, icr2, tsx, tsy, tsr2;
    int iterations;
    bool circle, target;
  } const pic = {desc.xside / desc.width, desc.yside / desc.height, desc.p, desc.h / 2,
                 desc.icx, desc.icy, desc.icr * desc.icr, desc.tsx, desc.tsy, desc.tsr * desc.tsr,
                 desc.iterations, desc.coloring == zx::render::Coloring::circle, desc.target};
  const double x0 = double(c) * pic.deltax + desc.xcorner;
  const double y0 = double(r) * pic.deltay + desc.ycorner;
  double x = x0, y = y0, size = 0;
  int n = 0;
  bool caught = false;
  while (!(size > zx::kEscape) && n < pic.iterations) {
    ++n;
    size = zx::mapstep(x, y, pic.p, pic.half);
    if (pic.circle) {
      const double inv1 = pic.icx - x, inv2 = pic.icy - y;
      if (pic.icr2 > inv1 * inv1 + inv2 * inv2) {
        caught = true;
        break;
      }
    }
  }
  // Whatever ended the orbit at the last step, its colour is the limit's.
  Story s;
  s.n = n;
  if (n == pic.iterations) s.kind = "stays";
  else if (caught) s.kind = "circle";
  if (!pic.target) return s;
  x = x0;
  y = y0;
  size = 0;
  n = 0;
  while (!(size > zx::kEscape) && n < pic.iterations) {
    ++n;
    size = zx::mapstep(x, y, pic.p, pic.half);
    const double per1 = pic.tsx - x, per2 = pic.tsy - y;
    if (pic.tsr2 > per1 * per1 + per2 * per2) return {"target", n};
  }
  return s;
}

}  // namespace

extern "C" {

// The pixel at column, row (from the tile's top left) of the phase tile of
// that rectangle at side x side, as zx_phase_tile computes it: JSON
// {"kind": "escapes" | "circle" | "target" | "stays", "n": steps, "index":
// the colour index}, or {"error": "one line"}. The text lives until the
// next call.
EMSCRIPTEN_KEEPALIVE const char* zx_phase_point(const char* query, double xcorner, double xside, double ycorner,
                                                double yside, int side, int column, int row) {
  static std::string out;
  zx::Parameters fixed;
  bool outside = false;
  if (side < 1 || column < 0 || row < 0 || column >= side || row >= side) {
    out = "{\"error\":\"no such pixel\"}";
  } else if (!zx::web::phaseset(query, xcorner, xside, ycorner, yside, side, fixed, outside)) {
    out = "{\"error\":\"a query the render command would not take\"}";
  } else if (outside) {
    out = "{\"error\":\"beyond the plane\"}";
  } else {
    // The tile is the picture one column wider to the left: its column is
    // that picture's next one. That row alone, computed as in the whole
    // picture.
    const zx::render::PictureDescription desc = zx::descriptionof(zx::web::widened(fixed, 1));
    zx::render::RenderSettings plain;
    plain.threads = 1;
    plain.path = zx::render::Path::scalar;
    int index = -1;
    const auto done = zx::render::renderrows(
        desc, plain, [&](const uint8_t* pixels) { index = pixels[column + 1]; }, {}, zx::render::kBandBytes,
        {row, 1});
    if (done.status != zx::render::Status::done || index < 0) {
      out = "{\"error\":\"the pixel could not be computed\"}";
      return out.c_str();
    }
    const Story s = storyof(desc, column + 1, side - 1 - row);
    out = std::string("{\"kind\":\"") + s.kind + "\",\"n\":" + std::to_string(s.n) +
          ",\"index\":" + std::to_string(index) + "}";
  }
  return out.c_str();
}

}  // extern "C"
