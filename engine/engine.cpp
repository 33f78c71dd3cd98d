#include "engine/engine.h"

#include <algorithm>

namespace zx::render {

Picture prepare(const PictureSpec& desc, const RenderSettings& settings) {
  Picture pic;
  const int first = std::clamp(settings.firstrow, 0, std::max(desc.height, 0));
  const int left = std::max(desc.height, 0) - first;
  pic.xres = std::max(desc.width, 0);
  pic.yres = settings.rows > 0 ? std::min(settings.rows, left) : left;
  pic.row0 = first;
  pic.xcorner = desc.xcorner;
  pic.ycorner = desc.ycorner;
  // The pixel size comes from the whole picture, whatever band is computed.
  pic.deltax = desc.xside / desc.width;
  pic.deltay = desc.yside / desc.height;
  pic.p = desc.p;
  pic.half = desc.h / 2;
  pic.iterations = desc.iterations;
  pic.circle = desc.coloring == Coloring::circle;
  pic.icx = desc.icx;
  pic.icy = desc.icy;
  pic.icr2 = desc.icr * desc.icr;
  pic.target = desc.target;
  pic.tsx = desc.tsx;
  pic.tsy = desc.tsy;
  pic.tsr2 = desc.tsr * desc.tsr;
  return pic;
}

void renderpicture(const PictureSpec& desc, const RenderSettings& settings, const ColumnTake& take) {
  if (desc.width <= 0 || desc.height <= 0) return;
  rendercolumns(prepare(desc, settings), settings.path, settings.threads, take);
}

}  // namespace zx::render
