// Computing a picture ahead of the screen: worker threads and the calling
// thread compute runs of columns into a bounded ring, and the calling
// thread receives the finished columns strictly from left to right.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/render_kernel.h"

namespace zx::render {

// take(col, colours) gets column col's yres colour indices, row 0 (the
// bottom) first, on the calling thread only; it returns false to stop.
// Workers never run once this returns, whether it returns normally, after
// a stop, or because take threw.
using ColumnTake = std::function<bool(int col, const uint8_t* colours)>;

// threads counts the calling thread: threads - 1 workers are started.
void rendercolumns(const Picture& pic, Path path, int threads, const ColumnTake& take);

// Columns a worker computes in one go: enough pixels to keep its lanes
// refilled, few enough that every thread gets work.
int chunkcolumns(const Picture& pic, int threads);

}  // namespace zx::render
