// SPDX-License-Identifier: MIT
// `zorpinex join`: the bands of one picture's rows, written on many
// machines (cli/bandfile.h), put together into the PNG one run writes.
#pragma once

namespace zx::cli {

// argv[0] is "join". Returns the exit status: 0 done, 1 a write failed or a
// band was found damaged, 2 bad input. Messages go to standard error,
// --help to standard output.
int joinmain(int argc, char** argv);

// Its --help.
const char* joinhelptext();

}  // namespace zx::cli
