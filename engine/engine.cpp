#include "engine/engine.h"

#include <algorithm>

namespace zx::render {

Picture prepare(const PictureSpec& spec, const RenderSettings& settings) {
  Picture pic;
  const int first = std::clamp(settings.firstrow, 0, std::max(spec.height, 0));
  const int left = std::max(spec.height, 0) - first;
  pic.xres = std::max(spec.width, 0);
  pic.yres = settings.rows > 0 ? std::min(settings.rows, left) : left;
  pic.row0 = first;
  pic.xcorner = spec.xcorner;
  pic.ycorner = spec.ycorner;
  // The pixel size comes from the whole picture, whatever band is computed.
  pic.deltax = spec.xside / spec.width;
  pic.deltay = spec.yside / spec.height;
  pic.p = spec.p;
  pic.half = spec.h / 2;
  pic.iterations = spec.iterations;
  pic.circle = spec.coloring == Coloring::circle;
  pic.icx = spec.icx;
  pic.icy = spec.icy;
  pic.icr2 = spec.icr * spec.icr;
  pic.target = spec.target;
  pic.tsx = spec.tsx;
  pic.tsy = spec.tsy;
  pic.tsr2 = spec.tsr * spec.tsr;
  return pic;
}

void renderpicture(const PictureSpec& spec, const RenderSettings& settings, const ColumnTake& take) {
  if (spec.width <= 0 || spec.height <= 0) return;
  rendercolumns(prepare(spec, settings), settings.path, settings.threads, take);
}

}  // namespace zx::render
