// SPDX-License-Identifier: MIT
// `zorpinex orbits`: the orbit diagram along a segment of the (h, p)
// plane, as a picture and as numpy arrays.
#pragma once

namespace zx::cli {

// argv[0] is "orbits". Returns the exit status: 0 done, 1 a write failed,
// 2 bad input. Messages go to standard error, --help to standard output.
int orbitsmain(int argc, char** argv);

}  // namespace zx::cli
