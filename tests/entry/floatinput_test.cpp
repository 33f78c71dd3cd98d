// SPDX-License-Identifier: MIT
#include <cmath>
#include <string>
#include <vector>

#include "platform/conio.h"
#include "params/params.h"
#include "display/planar.h"
#include "entry/floatinput.h"
#include "entrytest.h"

namespace {

using entrytest::EntryTest;
using zxtest::textAt;

constexpr int kCol = 29, kRow = 6, kLength = 15;

class FloatInputTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    host.onDelay = [this](unsigned ms) { pauses.push_back(ms); };
    zx::coloring = 1;
    zx::textattr(0x31);  // blue on cyan, as the form sets it
  }
  // Runs the editor until the keys run out, for a look at the field as it
  // stands in the middle of an entry.
  void typeAndStop(int col, int row, int length, double deflt) {
    EXPECT_THROW(zx::floatinput(col, row, length, deflt), pc::Exit);
  }
  std::vector<unsigned> pauses;
};

struct Entry {
  const char* keys;
  double expected;
  int rejected;  // attempts turned down with "Not a valid float"
};

TEST_F(FloatInputTest, TypedTextsGiveTheirValues) {
  const double deflt = 0.739;
  const Entry cases[] = {
      {"\r", deflt, 0},
      {"5.\r", 5.0, 0},
      {".5\r", 0.5, 0},
      {"+2\r", 2.0, 0},
      {"-0.25\r", -0.25, 0},
      {"1.2.3\r\r", deflt, 1},
      {"-\r\r", deflt, 1},
      {"+\r\r", deflt, 1},
      {".\r\r", deflt, 1},
      {"--1\r\r", deflt, 1},
      {"1-\r\r", deflt, 1},
      {"1.2.3\r7\r", 7.0, 1},    // the retry starts afresh: 1.2.3 is gone
      {"-\r.\r3\r", 3.0, 2},
      {"1e5\r", 15.0, 0},         // no exponent can be typed
      {"1E5\r", 15.0, 0},
      {"1 ,5x\r", 15.0, 0},
      {"12\x1b", 0.0, 0},          // Esc wins over what was typed
      {"\x1b", 0.0, 0},
      {"\b\b5\r", 5.0, 0},         // Backspace on an empty field does nothing
      {"12\b3\r", 13.0, 0},
      {"7\b\r", deflt, 0},         // erased back to empty: the default
      {"123456789012345\r", 12345678901234.0, 0},
  };
  for (const Entry& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.keys)));
    host.setKeys({});
    host.events.clear();
    pauses.clear();
    keys(c.keys);
    EXPECT_EQ(zx::floatinput(kCol, kRow, kLength, deflt), c.expected);
    EXPECT_EQ(host.keysLeft(), 0u) << "keys left over";
    EXPECT_EQ(host.beeps(), 2 * c.rejected);
    EXPECT_EQ(pauses, std::vector<unsigned>(size_t(c.rejected), 1000u));
  }
}

TEST_F(FloatInputTest, EnterFirstReturnsTheDefaultItselfNotItsDisplay) {
  const double deflt = 1.0 / 3.0;
  keys("\r");
  EXPECT_EQ(zx::floatinput(kCol, kRow, kLength, deflt), deflt);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 19), "0.333333 [default] ");
}

TEST_F(FloatInputTest, ExtendedKeysSendAZeroThenTheirScanCodeThroughTheFilter) {
  // F7 gives 0 and 41h ('A'), both ignored; Alt+B gives 0 and 30h, which
  // passes the filter as the digit 0.
  host.setKeys({0x0231, entrytest::kF7, 0x3000, entrytest::kEnter});
  EXPECT_EQ(zx::floatinput(kCol, kRow, kLength, 2.0), 10.0);
}

TEST_F(FloatInputTest, FullFieldIgnoresAndDoesNotEchoTheExtraCharacter) {
  keys("123456789012345");
  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 15), "12345678901234 ");
}

TEST_F(FloatInputTest, OversizedLengthKeepsToTheBuffer) {
  // Room for 17 characters whatever the caller asks for.
  keys(std::string(30, '9') + "\r");
  EXPECT_EQ(zx::floatinput(5, 3, 40, 1.0), 99999999999999999.0);
  EXPECT_EQ(textAt(pc(), 5, 3, 18), std::string(17, '9') + " ");
}

TEST_F(FloatInputTest, TextModeDisplayInTheCallersAttribute) {
  // Something on the row beyond the field, to see how far the wipe reaches.
  zx::gotoxy(1, kRow);
  zx::textattr(0x07);
  zx::cprintf("%s", std::string(70, 'X').c_str());
  zx::textattr(0x31);

  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 20), "0.739000 [default] X");
  EXPECT_EQ(pc().textAttr(kCol - 1, kRow - 1), 0x31);
  EXPECT_EQ(pc().cursorCol(), kCol - 1);

  // The first character wipes 27 cells after itself; later ones stand alone.
  host.setKeys({});
  keys("78");
  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 30), "78" + std::string(26, ' ') + "XX");
  EXPECT_EQ(pc().textAttr(kCol - 1 + 27, kRow - 1), 0x31);
  EXPECT_EQ(pc().textAttr(kCol - 1 + 28, kRow - 1), 0x07);

  // Erased back to empty: the default again, with four decimals.
  host.setKeys({});
  keys("78\b\b");
  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 28), "0.7390 [default] " + std::string(11, ' '));
  EXPECT_EQ(pc().cursorCol(), kCol - 1);

  // One Backspace of two: a blank over the second character only.
  host.setKeys({});
  keys("78\b");
  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(textAt(pc(), kCol, kRow, 3), "7  ");
  EXPECT_EQ(pc().cursorCol(), kCol);
}

TEST_F(FloatInputTest, TextModeRejectionShowsTheMessageForOneSecond) {
  std::string shown;
  uint64_t beepsAt = 0;
  host.onDelay = [&](unsigned ms) {
    shown = textAt(pc(), kCol, kRow, 19);
    EXPECT_EQ(ms, 1000u);
    ASSERT_EQ(host.beeps(), 2);
    beepsAt = host.events.back().ms;
  };
  keys("1.2.3\r");
  typeAndStop(kCol, kRow, kLength, 0.739);
  EXPECT_EQ(shown, "Not a valid float  ");
  EXPECT_EQ(beepsAt, 0u);  // the bells come before the pause
  EXPECT_EQ(pc().textAttr(kCol - 1, kRow - 1), 0x31);
  // The next attempt's default covers the whole message.
  EXPECT_EQ(textAt(pc(), kCol, kRow, 19), "0.739000 [default] ");
  EXPECT_EQ(host.nowMs(), 1000u);
}

TEST_F(FloatInputTest, GraphicsModeDrawsBlueOnLightCyan) {
  graphicsScreen();
  zx::coloring = 2;
  constexpr int col = 56, row = 21, length = 9;
  zx::drawtext16("XXXXXXXXXXXXXXXXXXXXXXX", col, row, 4, 0);

  typeAndStop(col, row, length, 2.5);
  EXPECT_EQ(graphicsTextAt(col, row, 19), "2.500000 [default] ");
  EXPECT_EQ(graphicsTextAt(col + 19, row, 1, 4), "X");
  EXPECT_EQ(graphicsColours(col, row, 19), (std::set<int>{1, 11}));

  // The first character wipes 17 cells after itself.
  host.setKeys({});
  keys("3.");
  typeAndStop(col, row, length, 2.5);
  EXPECT_EQ(graphicsTextAt(col, row, 2), "3.");
  EXPECT_EQ(graphicsColours(col + 2, row, 17), (std::set<int>{11}));
  EXPECT_EQ(graphicsTextAt(col + 19, row, 1, 4), "X");

  // Erased back to empty: six decimals, as at the start.
  host.setKeys({});
  keys("3.\b\b");
  typeAndStop(col, row, length, 2.5);
  EXPECT_EQ(graphicsTextAt(col, row, 19), "2.500000 [default] ");

  // Eight characters at most in a field of 9.
  host.setKeys({});
  keys("123456789\r");
  EXPECT_EQ(zx::floatinput(col, row, length, 2.5), 12345678.0);

  std::string shown;
  std::set<int> colours;
  host.onDelay = [&](unsigned) {
    shown = graphicsTextAt(col, row, 17);
    colours = graphicsColours(col, row, 17);
  };
  host.setKeys({});
  host.events.clear();
  keys("..\r\r");
  EXPECT_EQ(zx::floatinput(col, row, length, 2.5), 2.5);
  EXPECT_EQ(shown, "Not a valid float");
  EXPECT_EQ(colours, (std::set<int>{1, 11}));
  EXPECT_EQ(host.beeps(), 2);
}

}  // namespace
