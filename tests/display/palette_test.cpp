// SPDX-License-Identifier: MIT
// The five palettes against their breakpoints, loading them into the colour
// registers, and the colour cycling frames.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/conio.h"
#include "params/params.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/pixels.h"
#include "pc/keymap.h"
#include "tests/support/pcfixture.h"

namespace {

using Rgb = std::array<int, 3>;

// One breakpoint: the table entry it sits on and the exact colour that entry must hold. Between
// two neighbouring points the colours are compared with a straight line.
struct Point {
  int entry;
  Rgb rgb;
};

// The breakpoints as published with each palette, typed out again here so a
// slip in either copy shows.
const std::vector<Point> kBreakpoints[5] = {
    {{1, {63, 58, 12}},   {3, {62, 53, 16}},   {12, {62, 17, 31}},  {17, {63, 38, 47}},
     {19, {62, 18, 41}},  {22, {33, 10, 24}},  {23, {29, 12, 20}},  {24, {7, 24, 14}},
     {25, {17, 28, 7}},   {31, {28, 55, 4}},   {34, {57, 55, 9}},   {36, {63, 59, 14}},
     {39, {55, 32, 0}},   {46, {43, 5, 3}},    {47, {37, 3, 28}},   {50, {20, 15, 32}},
     {54, {20, 31, 40}},  {55, {20, 42, 42}},  {61, {33, 18, 45}},  {62, {36, 12, 46}},
     {63, {41, 24, 49}},  {64, {63, 61, 10}},  {65, {45, 36, 52}},  {66, {50, 48, 55}},
     {67, {52, 53, 52}},  {68, {33, 22, 34}},  {80, {48, 4, 2}},    {84, {63, 1, 0}},
     {95, {60, 63, 0}},   {102, {12, 26, 42}}, {109, {25, 58, 51}}, {117, {17, 63, 63}},
     {126, {42, 25, 55}}, {131, {45, 27, 49}}, {139, {57, 34, 37}}, {144, {61, 43, 46}},
     {145, {58, 40, 43}}, {149, {62, 54, 1}},  {166, {63, 27, 0}},  {175, {45, 5, 0}},
     {180, {26, 41, 12}}, {190, {27, 51, 3}},  {195, {34, 0, 32}},  {208, {63, 2, 50}},
     {229, {21, 31, 45}}, {233, {18, 27, 58}}, {238, {25, 19, 41}}, {247, {59, 12, 13}},
     {248, {63, 11, 9}},  {255, {63, 63, 8}}},
    {{1, {0, 17, 45}}, {63, {0, 63, 0}}, {148, {63, 0, 0}}, {233, {0, 0, 63}}, {255, {0, 17, 46}}},
    {{1, {41, 25, 25}}, {29, {0, 0, 0}}, {77, {0, 61, 61}}, {78, {0, 63, 63}}, {143, {63, 0, 63}},
     {206, {63, 19, 19}}, {240, {63, 38, 38}}, {251, {48, 29, 29}}, {255, {42, 26, 26}}},
    {{1, {33, 8, 8}}, {4, {33, 8, 8}}, {5, {35, 8, 8}}, {6, {34, 8, 8}}, {11, {37, 8, 8}},
     {19, {39, 8, 8}}, {34, {63, 0, 0}}, {66, {63, 63, 0}}, {97, {63, 63, 61}}, {98, {63, 63, 61}},
     {99, {63, 63, 63}}, {163, {63, 30, 0}}, {195, {63, 0, 0}}, {229, {38, 1, 1}}, {236, {33, 5, 5}},
     {244, {33, 8, 8}}, {255, {33, 8, 8}}},
    {{1, {40, 13, 19}}, {21, {0, 0, 0}}, {38, {0, 1, 0}}, {69, {0, 63, 0}}, {101, {0, 0, 0}},
     {118, {1, 1, 0}}, {149, {63, 63, 0}}, {181, {0, 0, 0}}, {213, {0, 0, 0}}, {243, {60, 19, 29}},
     {244, {54, 17, 26}}, {245, {62, 20, 30}}, {255, {42, 14, 20}}},
};

// Widens the table's small integers to int, so that they compare directly with the typed
// breakpoints and a failed check prints them as numbers.
Rgb entry(int pal, int e) {
  return {zx::palette[pal][e][0], zx::palette[pal][e][1], zx::palette[pal][e][2]};
}

// Reads one colour register back in the same form as entry(), so that what was loaded can be
// compared with the table it came from.
Rgb dacAt(pc::Machine& m, int reg) {
  auto c = m.vga().dac().get(reg);
  return {c[0], c[1], c[2]};
}

// The parameter is the palette's number, 0 to 4, which indexes kBreakpoints and zx::palette alike;
// the two must keep the same order.
class PaletteTable : public ::testing::TestWithParam<int> {};

TEST_P(PaletteTable, FollowsItsBreakpointsWithinOneUnit) {
  const int pal = GetParam();
  const auto& points = kBreakpoints[pal];
  // The line check below reaches only from the first point to the last, so a list that started
  // later or ended earlier would leave part of the ring unchecked.
  ASSERT_EQ(points.front().entry, 1);
  ASSERT_EQ(points.back().entry, 255);
  // Entry 0 is outside the ring and has no breakpoint; it must be black in each palette.
  EXPECT_EQ(entry(pal, 0), (Rgb{0, 0, 0}));
  for (size_t k = 0; k < points.size(); ++k) {
    EXPECT_EQ(entry(pal, points[k].entry), points[k].rgb) << "breakpoint " << points[k].entry;
    // The first point has no predecessor to draw a line from, and points[k - 1] would be out of
    // range.
    if (k == 0) continue;
    const Point& a = points[k - 1];
    const Point& z = points[k];
    for (int e = a.entry + 1; e < z.entry; ++e)
      for (int c = 0; c < 3; ++c) {
        // Halfway along the first segment of palette 1, at entry 32, green is 17 + 46 * 31 / 62 =
        // 40 and blue is 45 - 45 * 31 / 62 = 22.5. The conversion to double keeps that half.
        const double line = a.rgb[c] + double(z.rgb[c] - a.rgb[c]) * (e - a.entry) / (z.entry - a.entry);
        // The bound is strict: for a line value of 22.5 both 22 and 23 pass, so rounding either
        // way is accepted, but where the line meets a whole number the entry must equal it.
        EXPECT_LT(std::fabs(zx::palette[pal][e][c] - line), 1.0) << "entry " << e << " channel " << c;
      }
  }
  for (int e = 0; e < 256; ++e)
    for (int c = 0; c < 3; ++c) {
      // A DAC channel is 6 bits wide, so 0 to 63 is the whole range a table may use.
      EXPECT_GE(zx::palette[pal][e][c], 0);
      EXPECT_LE(zx::palette[pal][e][c], 63);
    }
  // The ring of entries 1..255 closes without a visible seam.
  for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(entry(pal, 255)[c] - entry(pal, 1)[c]), 5) << c;
}

INSTANTIATE_TEST_SUITE_P(AllFive, PaletteTable, ::testing::Range(0, 5));

TEST(Palettes, RedGreenBlueLoopPeaksTwiceAndKeepsItsTotal) {
  // The three peaks are two entries wide and start 85 entries apart, a third of the 255-entry
  // ring: 62, 147 and 232.
  for (int e : {62, 63}) EXPECT_EQ(entry(1, e), (Rgb{0, 63, 0})) << e;
  for (int e : {147, 148}) EXPECT_EQ(entry(1, e), (Rgb{63, 0, 0})) << e;
  for (int e : {232, 233}) EXPECT_EQ(entry(1, e), (Rgb{0, 0, 63})) << e;
  for (int e = 1; e <= 255; ++e) {
    const Rgb c = entry(1, e);
    int zeros = 0;
    for (int v : c) zeros += v == 0;
    // At most two channels are lit at once, and at a peak only one, so the count may be 1 or 2.
    EXPECT_GE(zeros, 1) << e;
    const int sum = c[0] + c[1] + c[2];
    // Rounding two channels separately can lose one unit: entry 1 is {0, 17, 45} with sum 62,
    // entry 255 is {0, 17, 46} with sum 63.
    EXPECT_TRUE(sum == 62 || sum == 63) << "entry " << e << " sums to " << sum;
  }
}

TEST(Palettes, NeonBandsRiseInStepsOfTwoAndItsNotchIsDark) {
  // Each band is 32 entries long: k = 0 gives 1 and k = 31 gives 63, which lands on the
  // breakpoints at 69 for green and 149 for yellow.
  for (int k = 0; k < 32; ++k) {
    EXPECT_EQ(entry(4, 38 + k), (Rgb{0, 1 + 2 * k, 0})) << "green band " << 38 + k;
    EXPECT_EQ(entry(4, 118 + k), (Rgb{1 + 2 * k, 1 + 2 * k, 0})) << "yellow band " << 118 + k;
  }
  for (int c = 0; c < 3; ++c) {
    // Entry 244 is the notch, {54, 17, 26} between {60, 19, 29} and {62, 20, 30}; it must be
    // darker than both neighbours in every channel, not just in total.
    EXPECT_LT(entry(4, 244)[c], entry(4, 243)[c]);
    EXPECT_LT(entry(4, 244)[c], entry(4, 245)[c]);
  }
}

class SetPalette : public zxtest::PcTest {};

TEST_F(SetPalette, LoadsEveryEntryOfEachPalette) {
  zx::setmode(0x13);
  for (int pal = 0; pal < 5; ++pal) {
    // The palette is passed as a pointer to its first channel, with the 768 values following in
    // entry order. Registers are not reset between palettes, so each load has to replace the one
    // before.
    zx::setpalette(&zx::palette[pal][0][0]);
    for (int e = 0; e < 256; ++e) ASSERT_EQ(dacAt(pc(), e), entry(pal, e)) << "palette " << pal << " entry " << e;
  }
}

TEST_F(SetPalette, TakesAnyTableUpToTheLastEntry) {
  signed char table[256][3];
  // The mask keeps values within 6 bits, and the offset of 21 makes the channels differ so that
  // swapped ones show: entry 50 becomes {50, 7, 28}.
  for (int e = 0; e < 256; ++e)
    for (int c = 0; c < 3; ++c) table[e][c] = static_cast<signed char>((e + 21 * c) & 63);
  // The pattern would give {63, 20, 41} here; the last entry gets values of its own instead, near
  // both ends of the range.
  table[255][0] = 63, table[255][1] = 1, table[255][2] = 62;
  zx::setpalette(&table[0][0]);
  for (int e = 0; e < 256; ++e)
    EXPECT_EQ(dacAt(pc(), e), (Rgb{table[e][0], table[e][1], table[e][2]})) << e;
}

// The cycling is stopped by a key that kbhit sees on its n-th test; the
// frames drawn before then are 0 .. n - 2, and the DAC keeps the last one.
class Cycle : public zxtest::PcTest {
 protected:
  // Also called by a test itself to start over. The base set-up must come first, because the mode
  // is set on the machine it prepares.
  void SetUp() override {
    PcTest::SetUp();
    zx::setmode(0x13);
    zx::mode = 0x13;
  }
  // Reloads the palette, so every run starts again at frame 0. The key comes up on test frames +
  // 1: with frames = 2 it is seen on the third test, after frames 0 and 1, and the registers hold
  // frame 1.
  void runFrames(int palflag, int frames, uint16_t stopkey = 0x0F09) {
    zx::palflag = palflag;
    zx::setpalette(&zx::palette[palflag][0][0]);
    host.addKey(stopkey, unsigned(frames + 1));
    zx::cycle();
  }
  // Register z in frame x.
  static int shown(int z, int x) { return (z - 1 + x) % 255 + 1; }
};

TEST_F(Cycle, FramesRotateTheRingDownByOne) {
  struct Case {
    int palflag, lastframe;
  };
  // Frame 254 is the last distinct one and frame 255 must look like frame 0 again. In frame 130,
  // register 200 shows entry (199 + 130) % 255 + 1 = 75.
  for (Case c : {Case{1, 0}, Case{1, 1}, Case{1, 254}, Case{1, 255}, Case{0, 7}, Case{4, 130}}) {
    SetUp();  // a fresh machine and clock for each case
    // With the clock at zero its final reading is the length of the run: last frame 7 means 8
    // frames, so 800 ms.
    host.setNowMs(0);
    runFrames(c.palflag, c.lastframe + 1);
    for (int z = 1; z <= 255; ++z)
      ASSERT_EQ(dacAt(pc(), z), entry(c.palflag, shown(z, c.lastframe)))
          << "palette " << c.palflag << " frame " << c.lastframe << " register " << z;
    EXPECT_EQ(host.nowMs(), 100u * unsigned(c.lastframe + 1)) << "100 ms after every frame";
  }
}

TEST_F(Cycle, RedGreenBlueLoopFramesAsSeen) {
  runFrames(1, 1);  // frame 0: the palette as loaded
  EXPECT_EQ(dacAt(pc(), 62), (Rgb{0, 63, 0}));
  EXPECT_EQ(dacAt(pc(), 63), (Rgb{0, 63, 0}));
  runFrames(1, 2);  // frame 1
  EXPECT_EQ(dacAt(pc(), 61), (Rgb{0, 63, 0}));
  EXPECT_EQ(dacAt(pc(), 62), (Rgb{0, 63, 0}));
  // The two-entry green peak has moved down one register, so register 63 already shows the entry
  // after it.
  EXPECT_EQ(dacAt(pc(), 63), entry(1, 64));
  runFrames(1, 255);  // frame 254
  // Frame 254 is one step short of a full turn, which looks like a turn of one the other way:
  // register 1 shows entry 255, and register 255 shows entry 254.
  EXPECT_EQ(dacAt(pc(), 1), entry(1, 255));
  EXPECT_EQ(dacAt(pc(), 255), entry(1, 254));
}

TEST_F(Cycle, StopsAtOnceWhenAKeyIsWaitingAndConsumesIt) {
  zx::palflag = 2;
  zx::setpalette(&zx::palette[2][0][0]);
  pc().out(0x3C8, 9);  // a mark the cycling would overwrite
  // Port 0x3C8 selects the register to write, and 0x3C9 then takes red, green and blue in that
  // order.
  pc().out(0x3C9, 1), pc().out(0x3C9, 2), pc().out(0x3C9, 3);
  // The key goes straight into the keyboard buffer instead of being scheduled, so it is already
  // there at the first test.
  pc().keys().push(0x1C0D);
  zx::cycle();
  EXPECT_EQ(dacAt(pc(), 9), (Rgb{1, 2, 3})) << "no frame drawn";
  // The clock has not moved either, so the key is tested before the first wait as well as before
  // the first frame.
  EXPECT_EQ(host.nowMs(), 0u);
  EXPECT_TRUE(pc().keys().empty());
  EXPECT_EQ(zx::kbhit(), 0);
}

TEST_F(Cycle, TabStopsAndIsConsumedLeavingTheNextKey) {
  runFrames(1, 5, 0x0F09);
  // Both Tabs read as 9, so the buffer must be shown empty before the second is added; otherwise a
  // first Tab left behind could pass for it.
  EXPECT_TRUE(pc().keys().empty());
  EXPECT_EQ(zx::kbhit(), 0);
  host.addKey(0x0F09);
  EXPECT_EQ(zx::getch(), 9) << "the next Tab is the one that saves";
}

TEST_F(Cycle, LeavesRegisterZeroAndBlackPixelsAlone) {
  zx::cls(0);
  zx::plot(10, 10, 62);
  // The palette is loaded before register 0 is marked, since loading writes all 256 registers and
  // would wipe the mark.
  zx::palflag = 3;
  zx::setpalette(&zx::palette[3][0][0]);
  pc().out(0x3C8, 0);  // register 0 marked, so any write to it shows
  pc().out(0x3C9, 5), pc().out(0x3C9, 6), pc().out(0x3C9, 7);
  // Seen on the 40th test, so 39 frames run before the checks.
  host.addKey(0x011B, 40);
  zx::cycle();
  EXPECT_EQ(dacAt(pc(), 0), (Rgb{5, 6, 7}));
  EXPECT_EQ(pc().vga().readPixel(0, 0), 0);
  EXPECT_EQ(pc().vga().readPixel(319, 199), 0);
  // The pixel keeps its number, 62: cycling changes the colours behind the numbers and not the
  // picture.
  EXPECT_EQ(pc().vga().readPixel(10, 10), 62);
}

}  // namespace
