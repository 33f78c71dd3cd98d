// SPDX-License-Identifier: MIT
// The phase-plane picture as a kind of banded picture (bands.h).
#include "engine/rows.h"

#include <algorithm>

#include "engine/bands.h"

namespace zx::render {

int bandrowsfor(int width, int height, size_t cellsperband) {
  const size_t tall = size_t(std::max(height, 1));
  // The last band is encoded after the computing has ended; a picture in
  // many bands keeps that tail short.
  const size_t share = (tall + kMinBands - 1) / kMinBands;
  const size_t rows = std::min(cellsperband / size_t(std::max(width, 1)), std::max<size_t>(share, kMinBandRows));
  return int(std::clamp<size_t>(rows, 1, tall));
}

int bandrows(const PictureDescription& desc, size_t bandbytes) { return bandrowsfor(desc.width, desc.height,
             bandbytes); }

Span spanof(const RowRange& range, int height) {
  Span s;
  s.top = std::clamp(range.top, 0, std::max(height, 0));
  const int left = std::max(height, 0) - s.top;
  s.count = range.count > 0 ? std::min(range.count, left) : left;
  return s;
}

namespace {

struct Phase {
  using Cell = uint8_t;
  using Description = PictureDescription;
  using Plan = Picture;
  static Plan prepare(const Description& desc, int firstrow, int rows) { return render::prepare(desc, firstrow, rows); }
  static void compute(const Plan& plan, int c0, int c1, Cell* out, Path path) {
    computecolumns(plan, c0, c1, out, path);
  }
  static int chunk(const Plan& plan, int threads) { return chunkcolumns(plan, threads); }
};

}  // namespace

Status renderphaserows(const PictureDescription& desc, Path path, Pool& pool, const RowPut& put,
                       const Progress& progress,
                       const std::function<bool()>& stop, size_t bandbytes, const RowRange& range) {
  return renderbands<Phase>(desc, desc.width, desc.height, path, pool, put, progress, stop, bandbytes, range);
}

}  // namespace zx::render
