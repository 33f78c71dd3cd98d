// SPDX-License-Identifier: MIT
// The invariant-circle and target-set point dialogs: their defaults,
// corrections, commit on F6 and discard on Esc.
#include <cstdio>
#include <string>
#include <vector>

#include "params/params.h"
#include "selection/dialogs.h"
#include "selection/user.h"
#include "tests/selection/screen16.h"

namespace seltest {
namespace {

// Feeds keys to the two point dialogs and checks the committed globals, the values shown on the
// selection screen and the box itself. Keys are queued with press() and used up by the next
// runs(), which gives true when the dialog closed and false when it was still waiting for a key.
// That second result lets a test look at a box while it is open. Each test starts from a drawn
// frame and known values.
class DialogTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    selectionframe();
    // What user() sets on entry.
    zx::icx = 1.470269;
    zx::icy = 0.549898;
    zx::icr = 0.206155;
    zx::tsx = zx::tsy = zx::tsr = 0;
    zx::targetflag = 0;
  }
  void expectclosed() {
    // The box spans 599 - 361 + 1 = 239 columns and 439 - 281 + 1 = 159 rows, and each of its
    // pixels must be black.
    EXPECT_EQ(countColor(pc(), 361, 281, 599, 439, 0), 239 * 159) << "input box not black";
    EXPECT_EQ(cells(3, 1, 9, 4, 14), "F1 - help") << "menu bar not restored";
  }
};

TEST_F(DialogTest, TargetSetBoxShowsItsLabelsAndDefaults) {
  press({kEnter, kEnter, kEnter});
  EXPECT_FALSE(runs(zx::tset));  // waiting for F6 or Esc
  // The menu bar area is one solid colour while the box is open, so the menu texts are gone from
  // it.
  EXPECT_EQ(countColor(pc(), 1, 1, 638, 62, 14), 638 * 62);
  // The two counts together make up the whole box, so no pixel has a third colour.
  EXPECT_EQ(countColor(pc(), 361, 281, 599, 439, 11) + countColor(pc(), 361, 281, 599, 439, 1),
            239 * 159);
  EXPECT_EQ(cells(49, 19, 17, 1, 11), "target set point:");
  EXPECT_EQ(cells(52, 20, 13, 1, 11), "(enter 0 - 3)");
  EXPECT_EQ(cells(49, 21, 26, 1, 11), "x ===> 1.811790 [default] ");
  EXPECT_EQ(cells(49, 22, 26, 1, 11), "y ===> 2.242316 [default] ");
  EXPECT_EQ(cells(52, 23, 15, 1, 11), "(enter 0 - 0.5)");
  EXPECT_EQ(cells(49, 24, 26, 1, 11), "r ===> 0.206155 [default] ");
  EXPECT_EQ(cells(49, 26, 20, 1, 11), "F6  - accept entries");
  EXPECT_EQ(cells(49, 27, 14, 1, 11), "Esc - back out");
}

TEST_F(DialogTest, LabelsAppearOnlyWhenTheFieldBeforeIsDone) {
  press({kEnter});
  EXPECT_FALSE(runs(zx::invcirc));  // in the y field
  EXPECT_EQ(cells(49, 19, 23, 1, 11), "invariant circle point:");
  EXPECT_EQ(cells(49, 22, 26, 1, 11), "y ===> 0.549898 [default] ");
  // The r field's range, its prompt and the F6 line must still be blank while y is being entered.
  EXPECT_EQ(cells(49, 23, 20, 1, 11), std::string(20, ' '));
  EXPECT_EQ(cells(49, 24, 26, 1, 11), std::string(26, ' '));
  EXPECT_EQ(cells(49, 26, 20, 1, 11), std::string(20, ' '));
}

TEST_F(DialogTest, AcceptingTheDefaultTargetSetEnablesIt) {
  press({kEnter, kEnter, kEnter, kEnter /* ignored at the wait */, kF6});
  ASSERT_TRUE(runs(zx::tset));
  EXPECT_EQ(zx::tsx, 1.81179);
  EXPECT_EQ(zx::tsy, 2.242316);
  EXPECT_EQ(zx::tsr, 0.206155);
  EXPECT_EQ(zx::targetflag, 1);
  // The selection screen shows the committed values at column 66, the target set on rows 15 to 17
  // and the circle on rows 12 to 14.
  EXPECT_EQ(cells(66, 15, 8, 3, 0), "1.811790");
  EXPECT_EQ(cells(66, 16, 8, 3, 0), "2.242316");
  EXPECT_EQ(cells(66, 17, 8, 3, 0), "0.206155");
  expectclosed();
}

struct Typed {
  std::vector<Key> fields;  // what goes into x, y and r
  double x, y, r;
  int targetflag;
};

TEST_F(DialogTest, TargetSetValuesAreCorrectedAndTheFlagNeedsAllThree) {
  const Typed cases[] = {
      {{"3.5", kEnter, "-1", kEnter, "0.7", kEnter}, 3, 0, 0.5, 0},
      {{"1", kEnter, "2", kEnter, "0.1", kEnter}, 1, 2, 0.1, 1},
      {{kEnter, kEnter, "0", kEnter}, 1.81179, 2.242316, 0, 0},
      {{kEnter, kEnter, kEsc}, 1.81179, 2.242316, 0, 0},  // Esc in a field gives 0
      {{kEsc, kEnter, kEnter}, 0, 2.242316, 0.206155, 0},
      {{"0.5", kEnter, "3", kEnter, "0.5", kEnter}, 0.5, 3, 0.5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(&c - cases));
    // Keeps one case's values and flag from reaching the next.
    restart();
    for (const Key& k : c.fields) press({k});
    press({kF6});
    ASSERT_TRUE(runs(zx::tset));
    EXPECT_EQ(zx::tsx, c.x);
    EXPECT_EQ(zx::tsy, c.y);
    EXPECT_EQ(zx::tsr, c.r);
    EXPECT_EQ(zx::targetflag, c.targetflag);
    char want[3][16];
    // %f writes six decimals, so 3 becomes 3.000000, the 8 cells read back below.
    std::snprintf(want[0], 16, "%f", c.x);
    std::snprintf(want[1], 16, "%f", c.y);
    std::snprintf(want[2], 16, "%f", c.r);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(cells(66, 15 + k, 8, 3, 0), want[k]);
  }
}

TEST_F(DialogTest, CirclePointIsCommittedAsTypedEvenWithRadiusZero) {
  press({"3.5", kEnter, "-1", kEnter, "0", kEnter, kF6});
  ASSERT_TRUE(runs(zx::invcirc));
  EXPECT_EQ(zx::icx, 3.0);
  EXPECT_EQ(zx::icy, 0.0);
  EXPECT_EQ(zx::icr, 0.0);
  // Committing a circle must not switch on the target set.
  EXPECT_EQ(zx::targetflag, 0);
  EXPECT_EQ(cells(66, 12, 8, 10, 0), "3.000000");
  EXPECT_EQ(cells(66, 13, 8, 10, 0), "0.000000");
  EXPECT_EQ(cells(66, 14, 8, 10, 0), "0.000000");
  expectclosed();
}

TEST_F(DialogTest, EscAtTheWaitDiscardsTheEntries) {
  // First a committed target set, then a second opening backed out of.
  press({kEnter, kEnter, kEnter, kF6});
  ASSERT_TRUE(runs(zx::tset));
  // F3 is ignored at the wait. The radius of 0 would clear targetflag if it were committed, so the
  // flag staying 1 also shows the discard.
  press({"1", kEnter, "1", kEnter, "0", kEnter, kF3, kEsc});
  ASSERT_TRUE(runs(zx::tset));
  EXPECT_EQ(zx::tsx, 1.81179);
  EXPECT_EQ(zx::tsy, 2.242316);
  EXPECT_EQ(zx::tsr, 0.206155);
  EXPECT_EQ(zx::targetflag, 1);
  EXPECT_EQ(cells(66, 15, 8, 3, 0), "1.811790");
  EXPECT_EQ(cells(66, 17, 8, 3, 0), "0.206155");
  expectclosed();

  // The circle dialog gets entries that are all valid, so only Esc can be why they are dropped.
  press({"1", kEnter, "1", kEnter, "0.1", kEnter, kEsc});
  ASSERT_TRUE(runs(zx::invcirc));
  EXPECT_EQ(zx::icx, 1.470269);
  EXPECT_EQ(zx::icy, 0.549898);
  EXPECT_EQ(zx::icr, 0.206155);
}

TEST_F(DialogTest, ReopenedBoxesOfferTheFixedDefaultsAgain) {
  press({"1", kEnter, "1", kEnter, "0.1", kEnter, kF6});
  ASSERT_TRUE(runs(zx::invcirc));
  press({"2", kEnter, "2", kEnter, "0.2", kEnter, kF6});
  ASSERT_TRUE(runs(zx::tset));
  // The circle now holds 1, 1 and 0.1; Enter alone must bring back the fixed defaults and not
  // these values.
  press({kEnter, kEnter, kEnter, kF6});
  ASSERT_TRUE(runs(zx::invcirc));
  EXPECT_EQ(zx::icx, 1.470269);
  EXPECT_EQ(zx::icy, 0.549898);
  EXPECT_EQ(zx::icr, 0.206155);
  // Stops in the r field, where all three defaults are on screen and nothing is committed yet.
  press({kEnter, kEnter});
  EXPECT_FALSE(runs(zx::tset));
  EXPECT_EQ(cells(56, 21, 8, 1, 11), "1.811790");
  EXPECT_EQ(cells(56, 22, 8, 1, 11), "2.242316");
  EXPECT_EQ(cells(56, 24, 8, 1, 11), "0.206155");
}

}  // namespace
}  // namespace seltest
