// The threads a command computes on.
#pragma once

namespace zx::tiles {

// asked, or for 0 one per core this process may run on (what taskset or a
// cluster task leaves it).
int threadcount(int asked);

}  // namespace zx::tiles
