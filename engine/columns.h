// SPDX-License-Identifier: MIT
// A picture's columns strictly from left to right on the calling thread,
// computed ahead by the pool into a bounded ring.
#pragma once
#include <functional>

#include "engine/kernel.h"
#include "engine/pool.h"

namespace zx::render {

// done, stopped (take or stop ended it early) or nomemory (the ring could
// not be had; nothing was taken).
Status rendercolumns(const Picture& pic, Path path, Pool& pool, const ColumnTake& take,
                     const std::function<bool()>& stop);

}  // namespace zx::render
