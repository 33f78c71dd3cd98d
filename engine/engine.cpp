// SPDX-License-Identifier: MIT
#include "zorpinex/engine.h"

#include <new>

#include "engine/columns.h"
#include "engine/kernel.h"
#include "engine/keptpool.h"
#include "engine/pool.h"
#include "engine/rows.h"

namespace zx::render {

namespace {

// Both limits are inclusive: a side of 1 or 1000000 passes, 0 or 1000001 does not. Both render
// functions ask this before they take a pool.
bool sizeok(const PictureDescription& desc) {
  return desc.width >= 1 && desc.height >= 1 && desc.width <= kMaxSide && desc.height <= kMaxSide;
}

}  // namespace

const char* describe(Status status) {
  switch (status) {
    case Status::done:
      return "done";
    case Status::stopped:
      return "stopped before the end";
    case Status::badsize:
      static_assert(kMaxSide == 1000000, "the words below name the limit");
      return "a side is below 1 or above 1000000 pixels";
    case Status::nomemory:
      return "not enough memory for the picture's buffers";
  }
  // Reached only by a value that no case names; with no default label, compilers can warn when a
  // new status lacks its words.
  return "?";
}

Outcome renderpicture(const PictureDescription& desc, const RenderSettings& settings, const ColumnTake& take) {
  // The 0 is the thread count: no pool has been taken yet.
  if (!sizeok(desc)) return {Status::badsize, 0};
  KeptPool kept(settings.threads);
  Pool& pool = kept.pool();
  // pool refers into kept, which must therefore outlive this call. Braces evaluate left to right,
  // so the threads are counted after the picture ends.
  return {rendercolumns(prepare(desc), settings.path, pool, take, settings.stop), pool.threads()};
}

Outcome renderrows(const PictureDescription& desc, const RenderSettings& settings, const RowPut& put,
                   const Progress& progress, size_t bandbytes, const RowRange& range) {
  // Only the sides are checked here; bandbytes and range go on as given.
  if (!sizeok(desc)) return {Status::badsize, 0};
  KeptPool kept(settings.threads);
  Pool& pool = kept.pool();
  return {renderphaserows(desc, settings.path, pool, put, progress, settings.stop, bandbytes, range), pool.threads()};
}

}  // namespace zx::render
