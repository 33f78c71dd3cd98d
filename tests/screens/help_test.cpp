// SPDX-License-Identifier: MIT
// The help pages: their texts, the short form at start-up and the two
// pages of the full form with their keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "params/params.h"
#include "tests/support/pcfixture.h"
#include "pc/machine.h"
#include "screens/help.h"

namespace {

using zxtest::drawnAt;

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kF1 = 0x3B00,
                   kLetterX = 0x2D78, kUp = 0x4800;

class Help : public zxtest::PcTest {
 protected:
  bool onPageOne() { return drawnAt(pc(), "The fixed point", 5, 14, 13, 0); }
  bool onPageTwo() { return drawnAt(pc(), "F4: When you decide", 1, 1, 10, 0); }
  bool fullPrompt() { return drawnAt(pc(), "   Press Enter for next screen:", 1, 30, 4, 13); }
};

// Page 1 as the short form shows it at start-up, cell by cell with its
// colours: the code page 437 codes of the equations, the quotes put in by
// format, the legend cells in the zone colours.
TEST_F(Help, ShortFormPageOneMatchesTheGolden) {
  host.setKeys({kEnter});
  zx::help();
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/help-short"));
}

// Row 10 is indented and leads into row 11, row 13 introduces the list;
// both fit the 80 columns.
TEST_F(Help, RowsTenAndThirteenLeadIntoTheirNeighbours) {
  host.setKeys({kEnter});
  zx::help();
  auto line = [&](int row) {
    std::string s = zxtest::readCells(pc(), 1, row, 80, 9, 0);
    EXPECT_EQ(s.find('?'), std::string::npos) << "row " << row << ": " << s;
    return s.substr(0, s.find_last_not_of(' ') + 1);
  };
  const std::string ten = line(10), thirteen = line(13);
  EXPECT_EQ(ten.rfind("   ", 0), 0u) << ten;
  EXPECT_NE(ten[3], ' ') << ten;
  EXPECT_TRUE(ten.ends_with(" showing")) << ten;
  EXPECT_TRUE(thirteen.ends_with(" include:")) << thirteen;
  EXPECT_NE(thirteen[0], ' ') << thirteen;
  EXPECT_TRUE(drawnAt(pc(), "the 4 zones", 1, 11, 9, 0));
}

TEST_F(Help, ShortFormPromptsAndLeavesTheSelectionKeysOut) {
  host.setKeys({kEnter});
  zx::help();
  EXPECT_TRUE(drawnAt(pc(), "   Press any key to continue:" + std::string(50, ' '), 1, 30, 4, 13));
  // Rows 23 to 29 stay black.
  for (int y = 22 * 16; y < 29 * 16; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pc().vga().readPixel(x, y), 0) << x << ", " << y;
}

// At start-up any one key returns, Esc and extended keys included, and no
// bell rings.
TEST_F(Help, ShortFormReturnsOnAnyOneKey) {
  for (uint16_t key : {kEsc, kEnter, kBackspace, kLetterX, kF1}) {
    boot("svga");
    host.events.clear();
    host.setKeys({key, kEsc});
    zx::help();
    EXPECT_EQ(host.keysLeft(), 1u) << std::hex << key;
    EXPECT_EQ(host.beeps(), 0) << std::hex << key;
    EXPECT_TRUE(onPageOne());
  }
}

TEST_F(Help, FullFormPageOneAddsTheSelectionKeys) {
  zx::helpflag = 1;
  host.setKeys({kEsc});
  zx::help();
  EXPECT_TRUE(onPageOne());
  EXPECT_TRUE(fullPrompt());
  EXPECT_TRUE(
      drawnAt(pc(), "SELECTING ATTRACTORS WITH THE INVARIANT CIRCLE OPTION", 15, 23, 14, 0));
  EXPECT_TRUE(drawnAt(pc(), "F2: Allows you to choose a point (x,y) for repeated iteration.", 1, 24,
                      14, 0));
  EXPECT_TRUE(drawnAt(pc(), "box in the lower right corner of the screen.)", 4, 29, 14, 0));
}

TEST_F(Help, PageTwoIsTheSelectionScreenKeysOnAFreshScreen) {
  zx::helpflag = 1;
  host.setKeys({kEnter, kEsc});
  zx::help();
  EXPECT_TRUE(onPageTwo());
  EXPECT_TRUE(drawnAt(
      pc(), "  Press Backspace for previous screen:          Press Esc for selection screen: ", 1,
      30, 4, 13));
  EXPECT_TRUE(drawnAt(
      pc(), "&c.), press F4 to enter the x and y values in the input box in the lower right", 3, 3,
      10, 0));
  EXPECT_TRUE(drawnAt(pc(), "as you like, as well as reselecting these help screens with F1.", 3,
                      24, 10, 0));
  // The mode was set again: where the chart was there is only page 2's text.
  for (int x = 10; x < 110; ++x)
    for (int y = 8; y < 108; ++y) {
      const int c = pc().vga().readPixel(x, y);
      ASSERT_TRUE(c == 0 || c == 10) << x << ", " << y << ": " << c;
    }
}

// Which page the full form ends on, and how many bells ring on the way.
TEST_F(Help, FullFormKeys) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int beeps;
    bool endsOnPageTwo;
  } cases[] = {
      {"Esc on page 1", {kEsc}, 0, false},
      {"Enter then Esc on page 2", {kEnter, kEsc}, 0, true},
      {"Backspace on page 1 only beeps", {kBackspace, kEsc}, 1, false},
      {"Enter on page 2 only beeps", {kEnter, kEnter, kEsc}, 1, true},
      {"a letter beeps once", {kLetterX, kEsc}, 1, false},
      {"an arrow key beeps twice", {kUp, kEsc}, 2, false},
      {"a function key on page 2 beeps twice", {kEnter, kF1, kEsc}, 2, true},
      {"Backspace back to page 1", {kEnter, kBackspace, kEsc}, 0, false},
      {"leafing there and back twice",
       {kEnter, kBackspace, kEnter, kBackspace, kEnter, kEsc},
       0,
       true},
  };
  for (const Case& c : cases) {
    boot("svga");
    zx::helpflag = 1;
    host.events.clear();
    host.setKeys(c.keys);
    zx::help();
    EXPECT_EQ(host.keysLeft(), 0u) << c.what;
    EXPECT_EQ(host.beeps(), c.beeps) << c.what;
    EXPECT_EQ(onPageTwo(), c.endsOnPageTwo) << c.what;
    EXPECT_EQ(onPageOne(), !c.endsOnPageTwo) << c.what;
    // Back on page 1 after Backspace it is the full form again.
    if (!c.endsOnPageTwo) {
      EXPECT_TRUE(fullPrompt()) << c.what;
    }
  }
}

TEST_F(Help, SelectionScreenFlagValuesOtherThanOneAlsoGiveTheFullForm) {
  zx::helpflag = -1;
  host.setKeys({kEsc});
  zx::help();
  EXPECT_TRUE(fullPrompt());
}

TEST_F(Help, FullFormPagesMatchTheirGoldens) {
  zx::helpflag = 1;
  host.setKeys({kEsc});
  zx::help();
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/help-page1"));
  host.setKeys({kEnter, kEsc});
  zx::help();
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/help-page2"));
}

}  // namespace
