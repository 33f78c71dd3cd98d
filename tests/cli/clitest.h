// What the command line tests share: runs of `zorpinex render` in a
// scratch directory, and what a run left there.
#pragma once
#include <string>
#include <vector>

#include "cli/parameters.h"
#include "tests/support/images.h"
#include "tests/support/runbinary.h"

namespace clitest {

// zorpinex render ARGS in dir.
zxtest::RunResult render(const std::string& dir, std::vector<std::string> args, long fileLimitBytes = 0);

// The names in dir, hidden ones too, but not the run's own captured output.
std::vector<std::string> entries(const std::string& dir);

int lines(const std::string& s);

// The picture at once, rows from the top: on the plain loop, or (fast) on
// the fastest path with every core.
std::vector<uint8_t> atonce(const zx::cli::Parameters& p, bool fast = false);

// The parameters a PNG carries in its text chunks.
zx::cli::Parameters pngparameters(const zxtest::IndexedPng& png);

}  // namespace clitest
