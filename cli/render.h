// SPDX-License-Identifier: MIT
// `zorpinex render`: pictures, sweeps and shards from the command line,
// without the virtual PC or the program's screens.
#pragma once

namespace zx::cli {

// argv[0] is "render". Returns the exit status: 0 done, 1 a write failed,
// 2 bad input. Messages go to standard error, --help to standard output.
int rendermain(int argc, char** argv);

}  // namespace zx::cli
