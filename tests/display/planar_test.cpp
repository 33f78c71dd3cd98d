// SPDX-License-Identifier: MIT
// Planar 16-colour drawing and graphics text.
#include "display/planar.h"

#include <string>
#include <vector>

#include "platform/conio.h"
#include "params/params.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "tests/support/pcfixture.h"

namespace {

// Runs in mode 12h, 640 x 480 in 16 colours, where each pixel is one bit in each of four planes
// and a byte covers eight pixels.
class PlanarTest : public zxtest::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    zx::setmode(0x12);
  }
  int colour(int x, int y) { return pc().vga().readPixel(x, y); }
  // Register 5 of the graphics controller holds the read and write modes and register 8 the bit
  // mask. Drawing routines must leave mode 0 and all eight bits open, or later writes to video
  // memory would be altered or masked.
  void expectControllerAtRest() {
    EXPECT_EQ(pc().vga().gcRegister(5), 0);
    EXPECT_EQ(pc().vga().gcRegister(8), 0xFF);
  }
  // Writes through the machine and not through the drawing routines, so the background does not
  // depend on the code being tested.
  void paint(int c) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pc().vga().writePixel(x, y, uint8_t(c));
  }
  // Each glyph is 16 bytes, one per row, with the leftmost pixel in the high bit. The character is
  // unsigned because codes such as 0xC9 could otherwise give a negative index.
  uint8_t glyph(unsigned char c, int r) { return zxtest::romFonts().font16[c * 16 + r]; }
};

TEST_F(PlanarTest, Plot16ChangesOneBitInEachPlane) {
  paint(15);
  zx::plot16(7, 0, 4);
  // Column 7 is the lowest bit of byte 0. Colour 4 has only bit 2 set, so that bit is cleared in
  // planes 0, 1 and 3 and stays set in plane 2, while the other seven pixels keep colour 15.
  EXPECT_EQ(pc().vga().plane(0)[0], 0xFE);
  EXPECT_EQ(pc().vga().plane(1)[0], 0xFE);
  EXPECT_EQ(pc().vga().plane(2)[0], 0xFF);
  EXPECT_EQ(pc().vga().plane(3)[0], 0xFE);
  EXPECT_EQ(colour(7, 0), 4);
  EXPECT_EQ(colour(6, 0), 15);
  zx::plot16(639, 479, 0x1A);  // low 4 bits
  EXPECT_EQ(colour(639, 479), 10);
  expectControllerAtRest();
}

TEST_F(PlanarTest, ASpanLeavesThePlanesAsPlot16DoesPixelByPixel) {
  // Colours of every kind in each byte: one colour, all sixteen, high bits
  // set (only the low four count), spans starting and ending inside bytes.
  unsigned char colours[640];
  // For example k = 5 gives 35 / 3 = 11 plus 0x30, that is 0x3B, which must be drawn as colour 11.
  for (int k = 0; k < 640; ++k) colours[k] = (unsigned char)((k * 7 / 3) % 16 + (k % 5 == 0 ? 0x30 : 0));
  const struct {
    int left, j, n;
  } cases[] = {{0, 0, 640}, {171, 91, 299}, {5, 10, 1}, {6, 11, 3}, {8, 12, 8}, {13, 479, 20},
               {0, -1, 10}, {0, 480, 10}, {100, 200, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.j << " " << c.n);
    paint(9);
    for (int k = 0; k < c.n; ++k) zx::plot16(c.left + k, c.j, colours[k]);
    std::vector<uint8_t> one[4];
    // The planes are copied out here because the repaint below destroys the reference drawing.
    // Both drawings start from the same background, so a stray change outside the span shows too.
    for (int p = 0; p < 4; ++p) one[p] = pc().vga().plane(p);
    paint(9);
    zx::plotspan16(c.left, c.j, colours, c.n);
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(pc().vga().plane(p) == one[p]) << "plane " << p;
    expectControllerAtRest();
  }
}

TEST_F(PlanarTest, FillRect16PaintsTheInteriorOnly) {
  const struct {
    int left, top, right, bottom;
  } cases[] = {{360, 280, 600, 440}, {0, 0, 639, 479}, {7, 3, 9, 5}, {100, 10, 102, 300}, {15, 20, 17, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    paint(5);
    zx::fillrect16(c.left, c.top, c.right, c.bottom, 11);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x > c.left && x < c.right && y > c.top && y < c.bottom;
        ASSERT_EQ(colour(x, y), inside ? 11 : 5) << x << "," << y;
      }
    expectControllerAtRest();
  }
}

TEST_F(PlanarTest, FillRect16LeavesAWiderRowMaskUnread) {
  paint(1);
  zx::fillrect16(-10, 100, 2000, 104, 2);  // wider than its 100-byte mask
  zx::fillrect16(10, -5, 20, 3, 2);        // rows above the table
  // Row 102 is within the interior rows 101 to 103 of the first rectangle, and row 1 within -4 to
  // 2 of the second, so the part on the screen is painted although both begin outside it.
  EXPECT_EQ(colour(0, 102), 2);
  EXPECT_EQ(colour(12, 1), 2);
  expectControllerAtRest();
}

TEST_F(PlanarTest, DrawText16IsOpaque) {
  paint(6);
  // Text cells count from 1 and are 8 x 16 pixels, so these two characters cover columns 0 to 15
  // and rows 0 to 15.
  zx::drawtext16("A\xC9", 1, 1, 15, 1);
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 16; ++b) {
      // Column 10 belongs to the second glyph and tests mask 0x80 >> 2 = 0x20. Clear bits must
      // show the background colour 1, not the 6 beneath.
      const bool on = glyph(b < 8 ? 'A' : 0xC9, r) & (0x80 >> (b & 7));
      ASSERT_EQ(colour(b, r), on ? 15 : 1) << b << "," << r;
    }
  EXPECT_EQ(colour(16, 0), 6);
  EXPECT_EQ(colour(0, 16), 6);
  // Cell (80, 30) is the bottom right corner.
  zx::drawtext16("\xDB", 80, 30, 12, 0);
  // The cell begins at 79 * 8 = 632 and 29 * 16 = 464, and 0xDB is the solid block, so its first
  // and last pixels are both lit.
  EXPECT_EQ(colour(632, 464), 12);
  EXPECT_EQ(colour(639, 479), 12);
  expectControllerAtRest();
}

TEST_F(PlanarTest, EmptyTextDrawsNothing) {
  paint(3);
  // The bit mask is deliberately left half closed, so the final check shows that even an empty
  // string puts the controller back at rest.
  zx::outportb(0x3CE, 8);
  zx::outportb(0x3CF, 0x0F);
  zx::drawtext16("", 10, 10, 15, 0);
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3) ASSERT_EQ(colour(x, y), 3);
  expectControllerAtRest();
}

TEST_F(PlanarTest, DrawTextOverAVesaPictureIsOpaque) {
  zx::initvesa();
  zx::mode = 0x101;
  zx::setmode(0x101);
  zx::cls(120);
  zx::drawtext("g", 80, 30, 200, 0);
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b) {
      const bool on = glyph('g', r) & (0x80 >> b);
      // Clear glyph bits must read 0 and not the picture's 120; the pixel just left of the cell,
      // checked below, keeps it.
      ASSERT_EQ(pc().vga().readPixel(632 + b, 464 + r), on ? 200 : 0);
    }
  EXPECT_EQ(pc().vga().readPixel(631, 464), 120);
}

TEST_F(PlanarTest, DrawTextInMode13GoesThroughTheConsole) {
  // Boots again to fix the console colour at 7, the colour the block is expected in instead of the
  // 200 passed.
  boot("svga", pc::MachineSettings{true, 0x07});
  zx::mode = 0x13;
  zx::setmode(0x13);
  zx::cls(120);
  zx::drawtext("\xDB", 2, 3, 200, 99);  // colours ignored
  EXPECT_EQ(pc().vga().readPixel(8, 16), 7);  // cell (2, 3) of 8 x 8 cells
  EXPECT_EQ(pc().vga().readPixel(15, 23), 7);
  EXPECT_EQ(pc().vga().readPixel(16, 16), 120);
}

// A text screen with the box characters and a blinking letter, and a
// mode-12h screen drawn with the planar routines, against their goldens.
TEST_F(PlanarTest, TextAndPlanarScreensMatchTheirGoldens) {
  zx::setmode(3);
  zx::textcolor(13);
  zx::textbackground(4);
  // A framed menu of 21 content characters, as the menus are built.
  auto framed = [](const char* left, const std::string& middle, const char* right) {
    // A middle of 21 characters gives a line of 25: a space and a border character on either side.
    return std::string(" ") + left + middle + right + " ";
  };
  const std::string rule(21, '\xCD'), single(21, '\xC4');
  const std::string lines[] = {
      framed("\xC9", std::string(9, '\xCD') + "\xB5\x9D\xC6" + std::string(9, '\xCD'), "\xBB"),
      framed("\xBA", "  box lines \xB3\xC4\xC5\xDA\xBF\xC0\xD9  ", "\xBA"),
      framed("\xC7", single, "\xB6"),
      framed("\xBA", " b: \xE0\xE1\xE3\xE4 \xB0\xB1\xB2\xDB\xFE\xF8\xF1     ", "\xBA"),
      framed("\xCC", rule, "\xB9"),
      framed("\xC8", rule, "\xBC"),
  };
  for (int k = 0; k < 6; ++k) {
    zx::gotoxy(12, 8 + k);
    zx::cprintf("%s", lines[k].c_str());
  }
  zx::textcolor(142);
  // Row 11 holds the fourth line, and column 15 its fourth character, so this replaces the plain b
  // with a blinking one: 142 is the blink bit 128 plus colour 14.
  zx::gotoxy(15, 11);
  zx::cprintf("b");
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "display/text-boxes"));

  zx::setmode(0x12);
  // Only the interior is painted, so corners one pixel beyond each edge are needed to cover the
  // whole screen.
  zx::fillrect16(-1, -1, 640, 480, 1);
  zx::fillrect16(360, 280, 600, 440, 11);
  // Order matters where the lines cross: the column is drawn after the row, so pixel (320, 240)
  // ends as colour 12.
  for (int i = 0; i < 640; ++i) zx::plot16(i, 240, 14);
  for (int j = 0; j < 480; ++j) zx::plot16(320, j, 12);
  zx::drawtext16("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB", 2, 2, 15, 1);
  zx::drawtext16("\xBA F1 Help \xB3\xE0\xE1\xBA", 2, 3, 15, 1);
  zx::drawtext16("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC", 2, 4, 15, 1);
  // The text starts at pixel (368, 304), inside the second rectangle, and its background 11 is
  // that rectangle's colour.
  zx::drawtext16(" x = 1.470269 ", 47, 20, 1, 11);
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "display/planar-mode12"));
}

}  // namespace
