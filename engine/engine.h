// The engine's one entry: a picture description in, colour indices out,
// column by column from left to right, computed on worker threads.
#pragma once
#include <cstdint>

#include "engine/picture.h"
#include "engine/render_kernel.h"
#include "engine/render_pool.h"

namespace zx::render {

struct RenderSettings {
  int threads = 1;             // computing threads, the calling one among them
  Path path = fastestpath();   // the vector code; a path the processor lacks falls back
  // A band of rows of the whole picture: rows firstrow to firstrow + rows - 1
  // (row 0 is the bottom). rows = 0 means up to the top. A picture computed
  // band by band is the same, pixel for pixel, as one computed at once.
  int firstrow = 0;
  int rows = 0;
};

// The arithmetic's view of desc, for the band that settings name.
Picture prepare(const PictureSpec& desc, const RenderSettings& settings = {});

// take(col, colours) gets, for each column from 0 to width - 1 in order, the
// band's colour indices from its lowest row up, on the calling thread only;
// it returns false to stop. No worker runs once this returns.
void renderpicture(const PictureSpec& desc, const RenderSettings& settings, const ColumnTake& take);

}  // namespace zx::render
