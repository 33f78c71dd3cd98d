// How many worker threads the renderer may use (a host setting).
#pragma once

namespace zx {

// 0 = one per core.
void setrenderthreads(int n);
int renderthreads();

}  // namespace zx
