// SPDX-License-Identifier: MIT
// Standard output is the console teletype: text mode keeps each cell's
// attribute, mode 13h draws the 8 x 8 characters in the console's colour.
#include "platform/conio.h"
#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

using zxtest::textAt;

class TeletypeTest : public zxtest::PcTest {};

TEST_F(TeletypeTest, TextModeKeepsEachCellsAttribute) {
  pc().setTextCell(0, 0, ' ', 0x1E);
  pc().setTextCell(1, 0, ' ', 0x4F);
  zx::printout("ab");
  EXPECT_EQ(textAt(pc(), 1, 1, 2), "ab");
  EXPECT_EQ(pc().textAttr(0, 0), 0x1E);
  EXPECT_EQ(pc().textAttr(1, 0), 0x4F);
}

TEST_F(TeletypeTest, ControlCharacters) {
  zx::gotoxy(5, 3);
  zx::printout("abc\b\bX\rY\n");  // a line feed goes out as CR LF
  EXPECT_EQ(textAt(pc(), 1, 3, 8), "Y   aXc ");
  EXPECT_EQ(pc().cursorCol(), 0);
  EXPECT_EQ(pc().cursorRow(), 3);
  zx::printout("%c%c", 7, 7);
  EXPECT_EQ(host.beeps(), 2);
  EXPECT_EQ(pc().cursorCol(), 0);  // a bell takes no cell
  zx::gotoxy(1, 1);
  zx::printout("\b");
  EXPECT_EQ(pc().cursorCol(), 0);
}

TEST_F(TeletypeTest, WrapsAtTheRightEdgeAndScrollsAtTheBottom) {
  zx::gotoxy(80, 25);
  zx::textattr(0x07);
  pc().setTextCell(0, 1, 'k', 0x07);
  zx::printout("AB");
  EXPECT_EQ(pc().textChar(79, 23), 'A');  // the screen moved up one line
  EXPECT_EQ(pc().textChar(0, 24), 'B');
  EXPECT_EQ(pc().textChar(0, 0), 'k');
}

TEST_F(TeletypeTest, Mode13DrawsEightByEightGlyphsInTheConsoleColour) {
  boot("svga", pc::MachineSettings{true, 0x1E});  // yellow on blue
  pc::Regs r{};
  r.x.ax = 0x0013;
  zx::int86(0x10, &r, &r);
  zx::gotoxy(3, 2);  // cell (2, 1) of the 40 x 25 grid: pixels (16, 8) on
  zx::printout("%s", "\xC5");
  const auto& f = zxtest::romFonts().font8;
  for (int row = 0; row < 8; ++row)
    for (int b = 0; b < 8; ++b) {
      const bool on = f[0xC5 * 8 + row] & (0x80 >> b);
      ASSERT_EQ(pc().vga().readPixel(16 + b, 8 + row), on ? 14 : 0) << b << "," << row;
    }
  EXPECT_EQ(pc().vga().readPixel(15, 8), 0);
  EXPECT_EQ(pc().vga().readPixel(24, 8), 0);
  // The grid is 40 columns wide: the 41st character starts the next row.
  zx::gotoxy(40, 5);
  zx::printout("\xDB\xDB");
  EXPECT_EQ(pc().vga().readPixel(39 * 8, 4 * 8), 14);
  EXPECT_EQ(pc().vga().readPixel(0, 5 * 8), 14);
}

}  // namespace
