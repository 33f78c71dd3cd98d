// SPDX-License-Identifier: MIT
// Golden files: how a screen must look, kept in tests/data/ and compared
// exactly. After an intended change of a screen, rewrite the ones that
// differ with
//   ZX_UPDATE_GOLDENS=1 ctest --test-dir build -j6
// (or -R with the tests' names), and look at them before committing.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace zxtest {

// The screen as a headless snap shows it equals tests/data/<name>.png pixel
// for pixel (decoded with libpng) and, in text mode and the 16-colour mode,
// its text dump equals tests/data/<name>.txt. When it does not, what the
// screen shows (<name>.png), the pixels that differ (<name>.diff.png) and
// the dump (<name>.txt) are written to golden-diffs/ in the build folder.
::testing::AssertionResult matchesGolden(pc::Machine& m, const std::string& name);

// Text equals tests/data/<name>.txt; the text is written to golden-diffs/
// when it does not.
::testing::AssertionResult matchesGoldenText(const std::string& text, const std::string& name);

}  // namespace zxtest
