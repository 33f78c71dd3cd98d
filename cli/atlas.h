// SPDX-License-Identifier: MIT
// `zorpinex atlas`: the (h, p) plane of the map as a picture, a figure and
// arrays, from the command line.
#pragma once

namespace zx::cli {

// argv[0] is "atlas". Returns the exit status: 0 done, 1 a write failed,
// 2 bad input. Messages go to standard error, --help to standard output.
int atlasmain(int argc, char** argv);

}  // namespace zx::cli
