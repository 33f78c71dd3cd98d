// SPDX-License-Identifier: MIT
// Scratch files without a name: space on the disk of a file being made,
// for what is written once and read back before that file is complete.
// Having no name, they go with the process however it ends.
#pragma once
#include <string>

namespace zx::cli {

// A file open for reading and writing in the folder of path (the current
// folder when path names none), which no name leads to. Throws Failure
// (status 1) when the folder takes no file; the caller closes it.
int scratchfile(const std::string& path);

}  // namespace zx::cli
