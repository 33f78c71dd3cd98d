// SPDX-License-Identifier: MIT
// The orbit explorer: typing the starting point, stepping it with F3, the
// marks in the plot square, the counter and the end of a run.
#include <string>
#include <vector>

#include "params/params.h"
#include "selection/iterate.h"
#include "selection/user.h"
#include "tests/selection/screen16.h"

namespace seltest {
namespace {

constexpr const char* kChord = "220 277 329 440 0 ";

class IterateTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    selectionframe();
  }
  // Marker pixels in or on the plot square: light blue, light green, and
  // blue off the grid lines (the corners of a mark).
  int marks() {
    int n = 0;
    for (int j = 118; j <= 442; ++j)
      for (int i = 38; i <= 362; ++i) {
        const int c = pixel(i, j);
        const bool gridline = i == 120 || i == 200 || i == 280 || j == 200 || j == 280 || j == 360;
        n += c == 9 || c == 10 || (c == 1 && !gridline);
      }
    return n;
  }
  void expectdot(int i, int j, int color) {
    for (int d = -1; d <= 1; ++d) {
      EXPECT_EQ(pixel(i + d, j), color) << "(" << i + d << ", " << j << ")";
      EXPECT_EQ(pixel(i, j + d), color) << "(" << i << ", " << j + d << ")";
    }
    for (int dj : {-1, 1})
      for (int di : {-1, 1})
        EXPECT_EQ(pixel(i + di, j + dj), 1) << "corner of (" << i << ", " << j << ")";
  }
  void expectclosed() {
    EXPECT_EQ(countColor(pc(), 361, 281, 599, 439, 0), 239 * 159) << "input box not black";
    EXPECT_EQ(cells(3, 1, 9, 4, 14), "F1 - help") << "menu bar not restored";
  }
  std::string counter() { return cells(49, 7, 21, 11, 0); }
};

TEST_F(IterateTest, EntryBoxOffersTheDefaultsOverAHiddenMenuBar) {
  press({kEnter, kEnter});
  EXPECT_FALSE(runs(zx::iterate));  // waiting for F6 or Esc
  EXPECT_EQ(countColor(pc(), 1, 1, 638, 62, 14), 638 * 62);
  EXPECT_EQ(cells(49, 19, 17, 1, 11), "point to iterate:");
  EXPECT_EQ(cells(52, 20, 13, 1, 11), "(enter 0 - 3)");
  EXPECT_EQ(cells(49, 21, 26, 1, 11), "x ===> 2.000000 [default] ");
  EXPECT_EQ(cells(49, 22, 26, 1, 11), "y ===> 2.500000 [default] ");
  EXPECT_EQ(cells(49, 26, 20, 1, 11), "F6  - accept entries");
  EXPECT_EQ(cells(49, 27, 14, 1, 11), "Esc - back out");
  EXPECT_EQ(cells(61, 7, 4, 11, 0), "0000");
  EXPECT_EQ(zx::xtemp, 2.0);
  EXPECT_EQ(zx::ytemp, 2.5);
}

TEST_F(IterateTest, FirstStepFromTheDefaultPointShowsItsImageAndTheCount) {
  press({kEnter, kEnter, kF6, kF3});
  EXPECT_FALSE(runs(zx::iterate));
  EXPECT_EQ(cells(10, 7, 15, 11, 0), "x: 1.159908    ");
  EXPECT_EQ(cells(28, 7, 15, 11, 0), "y: 1.468760    ");
  EXPECT_EQ(counter(), "iterations: 0001/0256");
  EXPECT_EQ(cells(66, 10, 10, 9, 0), "2.000000  ");  // column 76 holds the frame's right edge
  EXPECT_EQ(cells(66, 11, 10, 9, 0), "2.500000  ");
  EXPECT_EQ(pixel(600, 150), 13);  // redrawn with the grid
  EXPECT_EQ(cells(49, 26, 20, 1, 11), "F3  - iterate       ");
  EXPECT_EQ(cells(49, 27, 24, 1, 11), "Esc - conclude iterating");
  expectdot(132, 323, 10);
  EXPECT_EQ(marks(), 9);
  EXPECT_EQ(tones(), "");
}

TEST_F(IterateTest, NewestPointIsLightGreenAndThePreviousOneTurnsLightBlue) {
  zx::dot(300, 150, 10);  // an older run's mark: confirming the point clears the plot
  press({kEnter, kEnter, kF6, kF3, kF3, kEsc});
  ASSERT_TRUE(runs(zx::iterate));
  expectdot(132, 323, 9);
  expectdot(102, 328, 10);
  EXPECT_EQ(marks(), 2 * 9);
  EXPECT_NEAR(zx::x, 0.779077, 5e-7);
  EXPECT_NEAR(zx::y, 1.408748, 5e-7);
  EXPECT_EQ(counter(), "iterations: 0002/0256");
  EXPECT_EQ(tones(), kChord);
  expectclosed();
  EXPECT_EQ(pixel(200, 300), 1);  // the grid stays
}

TEST_F(IterateTest, FixedPointStaysMarkedAtItsPlaceUntilTheLimit) {
  zx::iterations = 3;
  press({"1", kEnter, "1", kEnter, kF6, kF3, kF3, kF3});
  ASSERT_TRUE(runs(zx::iterate));  // the limit ends the run without another key
  EXPECT_EQ(zx::x, 1.0);
  EXPECT_EQ(zx::y, 1.0);
  expectdot(120, 360, 10);
  EXPECT_EQ(marks(), 9);
  EXPECT_EQ(counter(), "iterations: 0003/0003");
  EXPECT_EQ(tones(), kChord);
  expectclosed();
}

TEST_F(IterateTest, PointsOnTheAxesAreCountedButTheirMarksOnTheBorderAreNotDrawn) {
  struct Case {
    const char *xs, *ys;
    bool escapes;  // the fourth step leaves the circle of radius 16
  };
  const Case cases[] = {{"0", "0", false}, {"0", "2", false}, {"1.5", "0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xs) + ", " + c.ys);
    restart();
    press({c.xs, kEnter, c.ys, kEnter, kF6, kF3, kF3, kF3, kF3});
    if (!c.escapes) press({kEsc});
    ASSERT_TRUE(runs(zx::iterate));
    EXPECT_EQ(host.keysLeft(), 0u);
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(counter(), "iterations: 0004/0256");
    EXPECT_EQ(tones(), kChord);
    if (c.xs[0] == '0') {
      EXPECT_EQ(zx::x, 0.0);
    }
    if (c.ys[0] == '0') {
      EXPECT_EQ(zx::y, 0.0);
    }
  }
}

TEST_F(IterateTest, StepsOutsideTheSquareAreCountedAndShownButNotMarked) {
  // From (3, 0.2) the orbit leaves the square for two steps and comes back.
  press({"3", kEnter, "0.2", kEnter, kF6, kF3, kF3});
  EXPECT_FALSE(runs(zx::iterate));
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(cells(10, 7, 15, 11, 0), "x: -0.328627   ");
  EXPECT_EQ(cells(28, 7, 15, 11, 0), "y: 7.784156    ");
  EXPECT_EQ(counter(), "iterations: 0002/0256");

  restart();
  press({"3", kEnter, "0.2", kEnter, kF6, kF3, kF3, kF3});
  EXPECT_FALSE(runs(zx::iterate));
  expectdot(113, 122, 10);  // back inside, just below the strip
  EXPECT_EQ(marks(), 9);
}

TEST_F(IterateTest, AnOrbitThatEscapesEndsTheRunAfterThatStep) {
  press({"3", kEnter, "3", kEnter, kF6, kF3, kF3});
  ASSERT_TRUE(runs(zx::iterate));
  EXPECT_EQ(counter(), "iterations: 0002/0256");
  EXPECT_EQ(cells(10, 7, 16, 11, 0), "x: 33.977947    ");
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(tones(), kChord);
  expectclosed();
}

TEST_F(IterateTest, AnOrbitThrownToInfinityIsNeverMarked) {
  // Far outside the ranges the form allows, but the plot mapping must still
  // tell that the point is nowhere near the square.
  zx::h = 1e300;
  zx::p = 1e300;
  press({kEnter, kEnter, kF6, kF3});
  ASSERT_TRUE(runs(zx::iterate));
  EXPECT_EQ(counter(), "iterations: 0001/0256");
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(tones(), kChord);
}

TEST_F(IterateTest, StartingPointIsLimitedToTheSquareOfZeroToThree) {
  press({"5", kEnter, "-1", kEnter, kF6, kEsc});
  ASSERT_TRUE(runs(zx::iterate));
  EXPECT_EQ(zx::xtemp, 3.0);
  EXPECT_EQ(zx::ytemp, 0.0);
  EXPECT_EQ(zx::x, 3.0);
  EXPECT_EQ(zx::y, 0.0);
  EXPECT_EQ(cells(66, 10, 10, 9, 0), "3.000000  ");
  EXPECT_EQ(cells(66, 11, 10, 9, 0), "0.000000  ");
  EXPECT_EQ(cells(13, 7, 12, 11, 0), "3.000000    ");
  EXPECT_EQ(cells(31, 7, 12, 11, 0), "0.000000    ");
  EXPECT_EQ(cells(61, 7, 4, 11, 0), "0000");
  EXPECT_EQ(tones(), kChord);  // Esc while iterating still ends with the chord
}

TEST_F(IterateTest, EscBeforeIteratingLeavesPointAndPlotAsTheyWere) {
  zx::x = 0.5;
  zx::y = 0.25;
  zx::dot(300, 150, 10);
  press({"1", kEnter, "1.5", kEnter, kF3, "a", kEnter, kEsc});
  ASSERT_TRUE(runs(zx::iterate));
  EXPECT_EQ(host.keysLeft(), 0u);
  EXPECT_EQ(zx::x, 0.5);
  EXPECT_EQ(zx::y, 0.25);
  EXPECT_EQ(zx::xtemp, 1.0);
  EXPECT_EQ(zx::ytemp, 1.5);
  expectdot(300, 150, 10);
  EXPECT_EQ(tones(), "");
  expectclosed();
}

TEST_F(IterateTest, EachRunOffersTheDefaultsAndCountsFromZero) {
  press({"1", kEnter, "1", kEnter, kF6, kF3, kF3, kEsc});
  ASSERT_TRUE(runs(zx::iterate));
  press({kEnter, kEnter, kF6, kF3});
  EXPECT_FALSE(runs(zx::iterate));
  EXPECT_EQ(counter(), "iterations: 0001/0256");
  EXPECT_EQ(cells(10, 7, 15, 11, 0), "x: 1.159908    ");
}

}  // namespace
}  // namespace seltest
