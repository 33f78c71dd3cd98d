// SPDX-License-Identifier: MIT
// The selection screen: its members on entry and on leaving, its layout, and
// its key loop.
#include <vector>

#include "params/params.h"
#include "display/modes.h"
#include "selection/user.h"
#include "tests/selection/screen16.h"

namespace seltest {
namespace {

using UserTest = SelectionTest;

// Leftovers of an earlier pass that entering the screen must replace.
void dirty() {
  // These values differ from what the next test expects after entry, such as 0 for xtemp and
  // 1.470269 for icx, so a member that entry failed to reset would be noticed.
  zx::xtemp = 2.5;
  zx::ytemp = 1.5;
  zx::icx = zx::icy = zx::icr = 0.3;
  zx::tsx = zx::tsy = zx::tsr = 0.4;
  zx::targetflag = 1;
  zx::helpflag = 0;
  zx::x = 0.5;  // the orbit's last point survives
  zx::y = 0.25;
}

TEST_F(UserTest, F7AtOnceStartsThePictureWithTheDefaultCirclePointAndNoTargetSet) {
  dirty();
  press({kF7});
  // True means that user() returned by itself; had it asked for another key, the empty queue would
  // have made runs() give false.
  ASSERT_TRUE(runs(zx::user));
  EXPECT_EQ(zx::xtemp, 0.0);
  EXPECT_EQ(zx::ytemp, 0.0);
  EXPECT_EQ(zx::icx, 1.470269);
  EXPECT_EQ(zx::icy, 0.549898);
  EXPECT_EQ(zx::icr, 0.206155);
  EXPECT_EQ(zx::tsx, 0.0);
  EXPECT_EQ(zx::tsy, 0.0);
  EXPECT_EQ(zx::tsr, 0.0);
  EXPECT_EQ(zx::targetflag, 0);
  EXPECT_EQ(zx::helpflag, 0);
  // SetUp already left drawflag at 1 and coloring at 2, so F7 has to keep them, whereas Esc turns
  // them into 0 and 1.
  EXPECT_EQ(zx::drawflag, 1);
  EXPECT_EQ(zx::coloring, 2);
  EXPECT_EQ(zx::x, 0.5);
  EXPECT_EQ(zx::y, 0.25);
}

TEST_F(UserTest, HelpFlagIsSetWhileTheScreenIsUp) {
  // The flag is 0 again once the screen is left, so it has to be read in mid-run: the script runs
  // out inside the box, and the members stay as they were at that moment.
  press({kF2});  // the orbit box then waits for its first field
  EXPECT_FALSE(runs(zx::user));
  EXPECT_EQ(zx::helpflag, 1);
}

struct BackOut {
  const char* name;
  std::vector<Key> before;  // what the user did before Esc
};

TEST_F(UserTest, EscBacksOutWithNoPictureAndNoTargetSetLeft) {
  const BackOut cases[] = {
      {"at once", {}},
      {"after accepting a target set", {kF5, kEnter, kEnter, kEnter, kF6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // press() takes an initializer list, which a vector cannot supply, so the keys are queued one
    // at a time, in order.
    for (const Key& k : c.before) press({k});
    press({kEsc});
    ASSERT_TRUE(runs(zx::user));
    // SetUp put coloring at 2 and drawflag at 1, so both values here must come from the Esc path.
    // In the second case the accepted target set must be dropped as well.
    EXPECT_EQ(zx::coloring, 1);
    EXPECT_EQ(zx::drawflag, 0);
    EXPECT_EQ(zx::targetflag, 0);
    EXPECT_EQ(zx::helpflag, 0);
  }
}

// One menu line as drawn: 80 cells, entries from columns 3 and 41.
std::string menu(const char* left, const char* right) {
  // Offsets 2 and 40 are columns 3 and 41 because cells() counts columns from 1. Each replace
  // overwrites as many blanks as the text is long, so the line stays 80 cells wide; a null entry
  // leaves its half blank.
  std::string line(80, ' ');
  if (left) line.replace(2, std::string(left).size(), left);
  if (right) line.replace(40, std::string(right).size(), right);
  return line;
}

// Column and row count from 1, and the number of cells read is the length of the text, so trailing
// blanks in a text are checked too.
struct Text {
  const char* text;
  int col, row, fore, back;
};

TEST_F(UserTest, ScreenShowsMenuAxisLabelsAndStatusTextsAtTheirCells) {
  zx::x = 0.5;
  zx::y = 0.25;
  press({kF7});
  ASSERT_TRUE(runs(zx::user));
  EXPECT_EQ(pc().vga().mode(), 0x12);
  // Menu bar: red on yellow, F3 and F6 greyed.
  const std::string rows[4] = {
      menu("F1 - help", "F5  - select target set point"),
      menu("F2 - select point to iterate", "F6  - accept current entries"),
      menu("F3 - iterate the point", "F7  - draw the final image"),
      menu("F4 - select invariant circle point", "Esc - back out of current selection"),
  };
  for (int r = 0; r < 4; ++r) {
    // One read matches one colour pair, so each row is read twice and the greyed entry is spliced
    // into the red reading. The 28 and 22 are the lengths of the F6 and F3 entries; change them
    // along with those texts.
    std::string red = cells(1, r + 1, 80, 4, 14), grey = cells(1, r + 1, 80, 7, 14);
    if (r == 1) red.replace(40, 28, grey.substr(40, 28));  // F6, greyed
    if (r == 2) red.replace(2, 22, grey.substr(2, 22));    // F3, greyed
    EXPECT_EQ(red, rows[r]) << "menu row " << r + 1;
  }
  const Text texts[] = {
      // Axis labels.
      {"0", 4, 28, 14, 0}, {"1", 4, 23, 14, 0}, {"2", 4, 18, 14, 0}, {"3", 4, 13, 14, 0},
      {"0", 6, 29, 14, 0}, {"1", 16, 29, 14, 0}, {"2", 26, 29, 14, 0}, {"3", 36, 29, 14, 0},
      // Status strip and panel.
      {"x: 0.500000    ", 10, 7, 11, 0},
      {"y: 0.250000    ", 28, 7, 11, 0},
      {"iterations: 0000/0256", 49, 7, 11, 0},
      {"p: 0.739000", 49, 9, 12, 0},
      {"h: 0.739000", 63, 9, 12, 0},
      {"point being   x: 0.000000", 49, 10, 9, 0},
      {"   iterated   y: 0.000000", 49, 11, 9, 0},
      {"invariant     x: 1.470269", 49, 12, 10, 0},
      {"   circle     y: 0.549898", 49, 13, 10, 0},
      {"              r: 0.206155", 49, 14, 10, 0},
      {"target        x: 0.000000", 49, 15, 3, 0},
      {"   set        y: 0.000000", 49, 16, 3, 0},
      {"              r: 0.000000", 49, 17, 3, 0},
  };
  for (const auto& t : texts) {
    const std::string s = t.text;
    EXPECT_EQ(cells(t.col, t.row, int(s.size()), t.fore, t.back), s)
        << "at column " << t.col << ", row " << t.row;
  }
  // The value 4 at the far edges is not labelled.
  EXPECT_EQ(cells(4, 8, 1, 14, 0), " ");
  // Labels are 10 columns or 5 rows apart, 80 pixels either way, so a 4 would stand at column 36 +
  // 10 = 46 or at row 13 - 5 = 8.
  EXPECT_EQ(cells(46, 29, 1, 14, 0), " ");
}

TEST_F(UserTest, StatusStripShowsTheLimitWithFourDigits) {
  const std::pair<int, const char*> cases[] = {{1, "0001"}, {256, "0256"}, {2048, "2048"}};
  for (auto [limit, shown] : cases) {
    restart();
    // This must follow restart(), whose SetUp puts the limit back to 256.
    zx::iterations = limit;
    press({kF7});
    ASSERT_TRUE(runs(zx::user));
    EXPECT_EQ(cells(49, 7, 21, 11, 0), std::string("iterations: 0000/") + shown);
  }
}

// The grid as listed, replayed in the same order into a reference picture.
struct Line {
  // For a horizontal line, at is the y and from and to are x positions; for a vertical one it is
  // the other way round. Both ends are drawn.
  bool horizontal;
  int at, from, to, color;
};
const Line kGrid[] = {
    {true, 85, 41, 599, 13},  {true, 120, 41, 599, 13}, {true, 440, 41, 599, 13},
    {true, 200, 41, 359, 1},  {true, 280, 41, 359, 1},  {true, 360, 41, 359, 1},
    {true, 280, 361, 599, 13}, {false, 40, 86, 440, 13}, {false, 600, 86, 440, 13},
    {false, 120, 121, 439, 1}, {false, 200, 121, 439, 1}, {false, 280, 121, 439, 1},
    {false, 360, 121, 439, 13},
};

TEST_F(UserTest, DrawgridDrawsTheFrameAndGridLinesAndNothingBeyondThem) {
  zx::setmode(0x12);
  zx::drawgrid();
  // Pixels that no listed line covers stay 0, so a stray pixel anywhere on the 640 by 480 screen
  // counts as wrong, not just a missing one.
  std::vector<int> want(640 * 480, 0);
  for (const Line& l : kGrid)
    for (int v = l.from; v <= l.to; ++v)
      want[l.horizontal ? l.at * 640 + v : v * 640 + l.at] = l.color;
  // Every mismatch is counted, but only the first five are reported one by one, so a shifted line
  // does not flood the log.
  int wrong = 0;
  for (int j = 0; j < 480; ++j)
    for (int i = 0; i < 640; ++i)
      if (pixel(i, j) != want[j * 640 + i] && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << i << ", " << j << ") is " << pixel(i, j) << ", want "
                      << want[j * 640 + i];
  EXPECT_EQ(wrong, 0);
  // Where lines cross, the later one wins.
  EXPECT_EQ(pixel(360, 280), 13);
  EXPECT_EQ(pixel(40, 200), 13);
  EXPECT_EQ(pixel(120, 200), 1);
  // The top line starts at x = 41 and the left one at y = 86, so the corner between them stays
  // black.
  EXPECT_EQ(pixel(40, 85), 0);
}

TEST_F(UserTest, DotIsACrossInItsColourWithBlueCorners) {
  zx::setmode(0x12);
  zx::dot(100, 200, 10);
  // Rows are y and columns are x, with the centre at [2][2]. The outer ring of zeros checks that
  // the mark stays within 3 by 3 pixels, the 9 per mark that the orbit tests count.
  const int want[5][5] = {
      {0, 0, 0, 0, 0},
      {0, 1, 10, 1, 0},
      {0, 10, 10, 10, 0},
      {0, 1, 10, 1, 0},
      {0, 0, 0, 0, 0},
  };
  for (int dj = -2; dj <= 2; ++dj)
    for (int di = -2; di <= 2; ++di)
      EXPECT_EQ(pixel(100 + di, 200 + dj), want[dj + 2][di + 2]) << di << ", " << dj;
}

TEST_F(UserTest, OtherKeysAreIgnoredOnThisScreen) {
  press({kF7});
  ASSERT_TRUE(runs(zx::user));
  std::vector<std::vector<uint8_t>> quiet;
  // A 16-colour pixel has one bit in each of the four planes, so equal planes mean equal pictures.
  for (int pl = 0; pl < 4; ++pl) quiet.push_back(pc().vga().plane(pl));

  boot("svga");
  SetUp();
  press({kF3, kF6, kShiftF1, "a", "7", kEnter, 0x4800 /* up arrow */, kF7});
  ASSERT_TRUE(runs(zx::user));
  // An empty queue shows that the keys before F7 were read and passed over, and that none of them
  // ended the screen early.
  EXPECT_EQ(host.keysLeft(), 0u);
  for (int pl = 0; pl < 4; ++pl) EXPECT_TRUE(pc().vga().plane(pl) == quiet[pl]) << "plane " << pl;
  EXPECT_EQ(zx::helpflag, 0);
  EXPECT_EQ(zx::drawflag, 1);
  EXPECT_EQ(zx::targetflag, 0);
  EXPECT_EQ(host.beeps(), 0);
  EXPECT_EQ(tones(), "");
}

TEST_F(UserTest, HelpThenRebuildsTheScreenWithTheValuesChosenSoFar) {
  // A target set accepted and an orbit point plotted, then help and back.
  press({kF5, kEnter, kEnter, kEnter, kF6});
  // F3 plots one point and Esc ends only the orbit run; the selection screen goes on reading keys.
  press({kF2, kEnter, kEnter, kF6, kF3, kEsc});
  // This Esc closes the help. Had it reached the selection screen it would have backed out, and
  // targetflag would be 0 below.
  press({kF1, kEsc, kF7});
  ASSERT_TRUE(runs(zx::user));
  EXPECT_EQ(pc().vga().mode(), 0x12);
  EXPECT_EQ(zx::targetflag, 1);
  EXPECT_EQ(cells(49, 15, 25, 3, 0), "target        x: 1.811790");
  EXPECT_EQ(cells(49, 16, 25, 3, 0), "   set        y: 2.242316");
  EXPECT_EQ(cells(49, 17, 25, 3, 0), "              r: 0.206155");
  EXPECT_EQ(cells(49, 10, 25, 9, 0), "point being   x: 2.000000");
  EXPECT_EQ(cells(10, 7, 15, 11, 0), "x: 1.159908    ");
  EXPECT_EQ(cells(49, 7, 21, 11, 0), "iterations: 0000/0256");  // a new screen counts afresh
  EXPECT_EQ(cells(3, 1, 9, 4, 14), "F1 - help");
  // The orbit's mark at (132, 323) is gone; the grid is back.
  EXPECT_EQ(countColor(pc(), 41, 121, 359, 439, 10), 0);
  EXPECT_EQ(pixel(120, 300), 1);
  EXPECT_EQ(pixel(40, 300), 13);
}

}  // namespace
}  // namespace seltest
