// Headless pictures of the selection screen, an orbit and both dialogs, for
// looking at by eye (written to /tmp).
#include "params/params.h"
#include "selection/user.h"
#include "tests/selection/screen16.h"

namespace seltest {
namespace {

using Snapshot = SelectionTest;

TEST_F(Snapshot, SelectionScreenOrbitAndDialogs) {
  press({kF7});
  ASSERT_TRUE(runs(zx::user));
  EXPECT_EQ(snap(pc(), "/tmp/zx-selection.png"), "");

  restart();
  press({kF2, kEnter, kEnter, kF6});
  for (int k = 0; k < 40; ++k) press({kF3});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_EQ(snap(pc(), "/tmp/zx-orbit.png"), "");

  restart();
  press({kF5, kEnter, kEnter, kEnter, kF6, kF4, "1.2", kEnter, kEnter});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_EQ(snap(pc(), "/tmp/zx-invcirc.png"), "");

  restart();
  press({kF5, "1", kEnter, "2", kEnter, kEnter});
  EXPECT_FALSE(runs(zx::user));
  EXPECT_EQ(snap(pc(), "/tmp/zx-tset.png"), "");
}

}  // namespace
}  // namespace seltest
