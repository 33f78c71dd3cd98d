// SPDX-License-Identifier: MIT
// What the tile tests share: runs of the real binary, and pictures compared
// as libpng decodes them.
#pragma once
#include <string>
#include <vector>

#include "tests/support/images.h"
#include "tests/support/runbinary.h"

namespace servetest {

// zorpinex ARGS in dir.
zxtest::RunResult run(const std::string& dir, const std::vector<std::string>& args);

// Empty when the two PNG files decode to the same indexed picture (size,
// colours, indices), else what differs.
std::string samepicture(const std::string& a, const std::string& b);
std::string samepicturebytes(const std::string& a, const std::string& bbytes, const std::string& scratch);

// The render command's picture of a rectangle at 256 x 256, with the other
// items as --NAME VALUE, written to dir/name.
std::string renderrect(const std::string& dir, const std::string& name, double left, double width, double bottom,
                       double height, const std::vector<std::string>& items = {});

// A page folder of one small file, for a server whose standard error is
// checked: without --root it serves the web build's page, and says so
// where that is not built (yet).
std::string pagefolder();

// Every file under dir, as paths relative to it, sorted.
std::vector<std::string> filesunder(const std::string& dir);

}  // namespace servetest
