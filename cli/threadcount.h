// SPDX-License-Identifier: MIT
// How many worker threads a command runs.
#pragma once

namespace zx::cli {

// asked, or for 0 one per core this process may run on (a cluster task's
// share, or what taskset leaves it).
int threadcount(int asked);

}  // namespace zx::cli
