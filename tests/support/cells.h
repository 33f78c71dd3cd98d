// Reading the 16-colour graphics screens back as text cells, and the
// fixture the title and help tests share.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/pcfixture.h"

namespace zxtest {

// A fresh PC with the ROM font pointer set, as start-up leaves it.
class ScreenTest : public PcTest {
 protected:
  void SetUp() override;
};

// True when every cell from (col, row) on (8 x 16 cells, counted from 1)
// shows the next byte of text as its ROM glyph, glyph pixels in fore and
// all other pixels of the cell in back.
::testing::AssertionResult drawnAt(pc::Machine& m, std::string_view text, int col, int row,
                                   int fore, int back);

// The text of len cells drawn in fore on back, printable ASCII preferred
// where glyphs coincide; '?' for a cell that is no glyph in those colours.
std::string readCells(pc::Machine& m, int col, int row, int len, int fore, int back);

// The screen as a PNG in the temporary directory; returns its path.
std::string snap(pc::Machine& m, const std::string& name);

}  // namespace zxtest
