// SPDX-License-Identifier: MIT
// The console text colour measured at start-up, and the colour chosen for
// messages over a picture.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "params/params.h"
#include "display/modes.h"
#include "display/palette.h"
#include "display/textcolors.h"
#include "tests/support/pcfixture.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

class TextColors : public zxtest::PcTest {};

TEST_F(TextColors, ForegroundIsTheLowNibbleOfTheConsoleColour) {
  struct Case {
    uint8_t console;
    int expected;
  };
  // The high nibble is background and blink and must be dropped: 0x9E gives 14, and 0x70, black on
  // grey, gives 0.
  for (Case c : {Case{0x07, 7}, Case{0x9E, 14}, Case{0x1F, 15}, Case{0x70, 0}}) {
    // The console colour is a machine setting, so each case boots a machine of its own.
    boot("svga", pc::MachineSettings{.fpu = true, .consoleColor = c.console});
    zx::getansiforeground();
    EXPECT_EQ(zx::ansiforeground, c.expected) << std::hex << int(c.console);
    EXPECT_EQ(zxtest::textAt(pc(), 1, 1, 10), "Loading...");
    EXPECT_EQ(pc().cursorCol(), 0);
    EXPECT_EQ(pc().cursorRow(), 0);
  }
}

TEST_F(TextColors, MeasuresTheCellEvenOnADirtyScreen) {
  // Whatever was on the screen before, the first cell is measured after the
  // screen is cleared in the console's colour.
  pc().setTextCell(0, 0, 'x', 0x4F);
  pc().setCursor(30, 12);
  zx::getansiforeground();
  // Measuring the old cell with attribute 0x4F would have given 15.
  EXPECT_EQ(zx::ansiforeground, 7);
}

TEST_F(TextColors, ModeThirteenRepaintsTheConsoleEntryAzure) {
  zx::ansiforeground = 7;
  zx::setmode(0x13);
  zx::mode = 0x13;
  // The palette must be loaded before brightcolor runs, since loading it afterwards would
  // overwrite the repainted register 7.
  zx::setpalette(&zx::palette[0][0][0]);
  // In mode 13h the effect is the repainted register chosen by ansiforeground; the result is 0 and
  // does not name that register.
  EXPECT_EQ(zx::brightcolor(), 0);
  EXPECT_EQ(pc().vga().dac().get(7), (Rgb{0, 32, 63}));
  for (int e : {0, 6, 8, 255})
    EXPECT_EQ(pc().vga().dac().get(e),
              (Rgb{uint8_t(zx::palette[0][e][0]), uint8_t(zx::palette[0][e][1]), uint8_t(zx::palette[0][e][2])}))
        << e;
}

TEST_F(TextColors, VesaPicksTheBrightestLowestEntry) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Rgb>> entries;  // on an all-black table
    // Brightness is the sum of the three channels, and a tie goes to the lowest index: entries 30,
    // 40 and 50 each sum to 63, so 30 wins.
    int expected;
  };
  const Case cases[] = {
      {"all black", {}, 0},
      {"white at 200 and 201", {{10, {63, 63, 62}}, {200, {63, 63, 63}}, {201, {63, 63, 63}}, {255, {62, 63, 63}}}, 200},
      {"only entry 0 lit", {{0, {63, 63, 63}}}, 0},
      {"same sum, lowest index", {{40, {63, 0, 0}}, {30, {0, 0, 63}}, {50, {0, 63, 0}}}, 30},
      {"last entry brightest", {{1, {1, 1, 1}}, {255, {2, 1, 1}}}, 255},
  };
  zx::setmode(0x101);
  zx::mode = 0x101;
  for (const Case& c : cases) {
    // Zeroed afresh for each case, so entries lit by an earlier case cannot win a later one.
    signed char table[256][3] = {};
    for (auto& [e, rgb] : c.entries)
      for (int k = 0; k < 3; ++k) table[e][k] = static_cast<signed char>(rgb[k]);
    zx::setpalette(&table[0][0]);
    EXPECT_EQ(zx::brightcolor(), c.expected) << c.what;
  }
  zx::setpalette(&zx::palette[3][0][0]);  // volcano: white first at 99
  // Entries 97 and 98 are {63, 63, 61} with sum 187, so the search must go on to the full white at
  // 99, with sum 189.
  EXPECT_EQ(zx::brightcolor(), 99);
  EXPECT_EQ(pc().vga().dac().get(99), (Rgb{63, 63, 63})) << "reading leaves the table alone";
}

}  // namespace
