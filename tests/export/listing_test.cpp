// SPDX-License-Identifier: MIT
// The parameter listing over a finished picture, read back from the screen
// cell by cell: 8 x 16 glyphs in the VESA modes, the console's 8 x 8
// characters in mode 13h.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "params/params.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "display/textcolors.h"
#include "export/listing.h"
#include "tests/support/pcfixture.h"

namespace {

constexpr int kPicture = 120;  // the colour under the listing

// Fixture that fills the screen with one colour and gives the parameters fixed values, so that a
// test can compare the listing's text exactly and spot a pixel drawn outside its band. Tests call
// enter before anything that depends on the mode.
class Listing : public zxtest::PcTest {
 protected:
  void enter(int newmode) {
    ASSERT_EQ(zx::initvesa(), 1);  // the start-up probe
    // This has to come before setmode, since the console's colour is picked up while the machine
    // is still in text mode.
    zx::getansiforeground();       // at start-up, in text mode
    zx::setmode(newmode);
    zx::mode = newmode;
    zx::setpalette(&zx::palette[0][0][0]);
    zx::cls(kPicture);
    small_ = newmode == 0x13;
    zx::xcorner = -2.5, zx::xside = 6, zx::ycorner = 0.25, zx::yside = 4.5;
    zx::h = 0.739, zx::p = 0, zx::iterations = 256;
    zx::icx = 1.470269, zx::icy = 0.549898, zx::icr = 0.206155;
    zx::tsx = 1.81179, zx::tsy = 2.242316, zx::tsr = 0.05;
  }

  // Text in fore on black: the console's 8 x 8 characters in mode 13h.
  std::string cells(int col, int row, int len, int fore) {
    return zxtest::readCells(pc(), col, row, len, fore, 0, small_ ? 8 : 16);
  }
  // The band is exactly columns 5..36 of rows 16..24; all round it the
  // picture shows.
  void expectBandOnly() {
    const int h = small_ ? 8 : 16;
    for (int row = 15; row <= 25; ++row)
      for (int col : {4, 37}) {
        // Cells count from 1. The probe hugs the band, which spans x = 32 to 287: column 4 is read
        // at its last pixel, 3 * 8 + 7 = 31, and column 37 at its first, 36 * 8 = 288.
        EXPECT_EQ(pc().vga().readPixel((col - 1) * 8 + 7 * (col == 4), (row - 1) * h + 3), kPicture)
            << "cell " << col << "," << row;
      }
    for (int col = 5; col <= 36; ++col) {
      // The last line of row 15 and the first of row 25: with 16-line cells these are y = 239 and
      // y = 384, with 8-line cells 119 and 192.
      EXPECT_EQ(pc().vga().readPixel((col - 1) * 8, 15 * h - 1), kPicture) << "above, column " << col;
      EXPECT_EQ(pc().vga().readPixel((col - 1) * 8, 24 * h), kPicture) << "below, column " << col;
    }
  }
  bool small_ = false;
};

// The text colour: the brightest palette entry in the VESA modes, the
// console's colour in mode 13h.
int foreOf(bool small) { return small ? 7 : zx::brightcolor(); }

class ListingModes : public Listing, public ::testing::WithParamInterface<int> {};

TEST_P(ListingModes, ZmagPictureOnePageOneKey) {
  enter(GetParam());
  // Taken after enter, which sets small_ and loads the palette that brightcolor depends on.
  const int fore = foreOf(small_);
  zx::coloring = 1;
  // The second key is there to be left over; an extra wait would consume it and fail the count
  // below.
  host.setKeys({0x1C0D, 0x0F09});
  zx::showparameters();
  EXPECT_EQ(host.keysLeft(), 1u) << "only one key read";
  EXPECT_EQ(cells(7, 17, 19, fore), "xcorner: -2.500000 ");
  EXPECT_EQ(cells(7, 18, 19, fore), "xside  :  6.000000 ");
  EXPECT_EQ(cells(7, 19, 19, fore), "ycorner:  0.250000 ");
  EXPECT_EQ(cells(7, 20, 19, fore), "yside  :  4.500000 ");
  EXPECT_EQ(cells(7, 21, 19, fore), "h      :  0.739000 ");
  EXPECT_EQ(cells(7, 22, 19, fore), "p      :  0.000000 ");
  EXPECT_EQ(cells(7, 23, 14, fore), "iter.  :  256 ");
  for (int row : {16, 24}) EXPECT_EQ(cells(5, row, 32, fore), std::string(32, ' ')) << row;
  EXPECT_EQ(cells(5, 17, 2, fore), "  ");
  // With the two blanks at columns 5 and 6 and the 19 characters up to column 25, this accounts
  // for all 32 cells of the row.
  EXPECT_EQ(cells(26, 17, 11, fore), std::string(11, ' '));
  expectBandOnly();
  EXPECT_EQ(zx::coloring, 1);
}

TEST_P(ListingModes, InvariantCircleWithoutTargetSet) {
  enter(GetParam());
  const int fore = foreOf(small_);
  zx::coloring = 2;
  zx::targetflag = 0;
  // The single key dismisses the first page. The second page then finds the queue empty and the
  // wait ends in pc::Exit, which leaves that page on the screen to be read.
  host.setKeys({0x1C0D});
  EXPECT_THROW(zx::showparameters(), pc::Exit) << "waits for a second key";
  EXPECT_EQ(cells(7, 17, 24, fore), "inv. circle x: 1.470269 ");
  EXPECT_EQ(cells(7, 18, 24, fore), "inv. circle y: 0.549898 ");
  EXPECT_EQ(cells(7, 19, 24, fore), "inv. circle r: 0.206155 ");
  // Rows 20 to 22 would hold the target set's lines, and row 23 held the iteration count on the
  // first page.
  for (int row : {16, 20, 21, 22, 23, 24}) EXPECT_EQ(cells(5, row, 32, fore), std::string(32, ' ')) << row;
  expectBandOnly();
  // The reset to 1 shows even though the second wait was never answered, so it does not depend on
  // that key.
  EXPECT_EQ(zx::coloring, 1);
  EXPECT_EQ(zx::targetflag, 0);
}

TEST_P(ListingModes, InvariantCircleWithTargetSet) {
  enter(GetParam());
  const int fore = foreOf(small_);
  zx::coloring = 2;
  zx::targetflag = 1;
  host.setKeys({0x1C0D, 0x0F09, 0x011B});
  zx::showparameters();
  EXPECT_EQ(host.keysLeft(), 1u) << "two keys read";
  EXPECT_EQ(cells(7, 17, 24, fore), "inv. circle x: 1.470269 ");
  EXPECT_EQ(cells(7, 18, 24, fore), "inv. circle y: 0.549898 ");
  EXPECT_EQ(cells(7, 19, 24, fore), "inv. circle r: 0.206155 ");
  EXPECT_EQ(cells(7, 20, 24, fore), "target  set x: 1.811790 ");
  EXPECT_EQ(cells(7, 21, 24, fore), "target  set y: 2.242316 ");
  EXPECT_EQ(cells(7, 22, 24, fore), "target  set r: 0.050000 ");
  EXPECT_EQ(cells(5, 23, 32, fore), std::string(32, ' ')) << "the first page is gone";
  expectBandOnly();
  EXPECT_EQ(zx::coloring, 1);
  // The flag was 1 on entry, so the listing clears it as well as coloring.
  EXPECT_EQ(zx::targetflag, 0);
}

TEST_P(ListingModes, FirstPageOfAnInvariantCirclePictureWaitsForItsKey) {
  enter(GetParam());
  const int fore = foreOf(small_);
  zx::coloring = 2;
  zx::targetflag = 1;
  // With no key queued the very first wait throws, which freezes the state as it is between the
  // two pages.
  EXPECT_THROW(zx::showparameters(), pc::Exit);
  EXPECT_EQ(cells(7, 17, 19, fore), "xcorner: -2.500000 ");
  EXPECT_EQ(zx::coloring, 2) << "nothing reset before the second page";
  EXPECT_EQ(zx::targetflag, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ListingModes, ::testing::Values(0x13, 0x101, 0x103),
                         [](const auto& param) {
                           char name[16];
                           // gtest accepts only letters, digits and underscores in these names, so
                           // 0x101 becomes mode101h. The longest result, with eight hex digits,
                           // needs 14 of the 16 bytes.
                           std::snprintf(name, sizeof name, "mode%Xh", unsigned(param.param));
                           return std::string(name);
                         });

TEST_F(Listing, SpaceFlagLinesUpSigns) {
  struct Case {
    double xcorner;
    const char* text;
  };
  enter(0x105);
  const int fore = zx::brightcolor();
  // The number starts in the same column whatever its sign, with a blank in place of the minus;
  // zero counts as positive.
  for (Case c : {Case{-2.5, "xcorner: -2.500000 "}, Case{2.5, "xcorner:  2.500000 "},
                 Case{0.0, "xcorner:  0.000000 "}, Case{-8.0, "xcorner: -8.000000 "}}) {
    zx::xcorner = c.xcorner;
    host.setKeys({0x1C0D});
    zx::showparameters();
    EXPECT_EQ(cells(7, 17, 19, fore), c.text);
  }
}

TEST_F(Listing, ModeThirteenShowsTheListingInAzure) {
  // The low four bits of 0x9E give the foreground, 14. The boot precedes enter because enter reads
  // this colour, and the text is then looked for in 14 instead of the 7 that foreOf assumes.
  boot("svga", pc::MachineSettings{.fpu = true, .consoleColor = 0x9E});
  enter(0x13);
  ASSERT_EQ(zx::ansiforeground, 14);
  zx::coloring = 1;
  host.setKeys({0x1C0D});
  zx::showparameters();
  EXPECT_EQ(cells(7, 17, 19, 14), "xcorner: -2.500000 ");
  // DAC components run from 0 to 63, so this entry has no red, about half green and full blue.
  const auto azure = pc().vga().dac().get(14);
  EXPECT_EQ(azure, (std::array<uint8_t, 3>{0, 32, 63}));
}

}  // namespace
