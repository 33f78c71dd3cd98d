// SPDX-License-Identifier: MIT
// A phase-plane picture's rows from the top down to one writer, a band at a
// time, on the pool (renderrows in the public header).
#pragma once
#include <functional>

#include "engine/kernel.h"
#include "engine/pool.h"

namespace zx::render {

// done, stopped, or nomemory (the band buffers could not be had; nothing
// was put). An exception from put is thrown here once no thread runs.
Status renderphaserows(const PictureDescription& desc, Path path, Pool& pool, const RowPut& put,
                       const Progress& progress,
                       const std::function<bool()>& stop, size_t bandbytes, const RowRange& range);

}  // namespace zx::render
