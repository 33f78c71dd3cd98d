// SPDX-License-Identifier: MIT
// The selection screen, an orbit and both dialogs against their goldens.
#include "params/params.h"
#include "selection/user.h"
#include "tests/selection/screen16.h"

namespace seltest {
namespace {

using Snapshot = SelectionTest;

TEST_F(Snapshot, SelectionScreenOrbitAndDialogsMatchTheirGoldens) {
  press({kF7});
  ASSERT_TRUE(runs(zx::user));
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "selection/selection-screen"));

  restart();
  press({kF2, kEnter, kEnter, kF6});
  // Forty steps stay well under the limit of 256 that SetUp leaves, so the count cannot end the
  // run.
  for (int k = 0; k < 40; ++k) press({kF3});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "selection/orbit"));

  restart();
  // The target set is accepted first; then only two of the circle's fields are entered, so the
  // picture catches the dialog still open.
  press({kF5, kEnter, kEnter, kEnter, kF6, kF4, "1.2", kEnter, kEnter});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "selection/invariant-circle-dialog"));

  restart();
  // All three fields are entered but F6 is not pressed, so the box is still waiting.
  press({kF5, "1", kEnter, "2", kEnter, kEnter});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "selection/target-set-dialog"));
}

}  // namespace
}  // namespace seltest
