// SPDX-License-Identifier: MIT
// The repaint pace and the VGA's blinking, as the window and the page keep
// them.
#include "host/common/frames.h"

#include <gtest/gtest.h>

namespace {

TEST(Frames, RepaintsComeAtMostSixtyAndAtLeastThirtyTimesASecond) {
  const struct {
    uint64_t cost, period;
  } cases[] = {{0, 16}, {3, 16}, {4, 20}, {6, 30}, {7, 33}, {500, 33}};
  for (const auto& c : cases) EXPECT_EQ(host::framePeriodMs(c.cost), c.period) << c.cost;
}

TEST(Frames, CursorAndBlinkPhasesFollowTheVgaFrames) {
  // 16 frames of 1/60 s: the cursor is on for the first 266.7 ms, the
  // blinking characters for the first 533.3 ms.
  EXPECT_TRUE(host::cursorPhaseOn(0));
  EXPECT_TRUE(host::cursorPhaseOn(266));
  EXPECT_FALSE(host::cursorPhaseOn(267));
  EXPECT_TRUE(host::cursorPhaseOn(534));
  EXPECT_TRUE(host::blinkPhaseOn(533));
  EXPECT_FALSE(host::blinkPhaseOn(534));
  EXPECT_TRUE(host::blinkPhaseOn(1067));
}

TEST(Frames, TheNextCursorTurnIsTheFirstMillisecondInTheOtherPhase) {
  for (uint64_t ms = 0; ms < 3000; ++ms) {
    const uint64_t turn = host::nextCursorTurnMs(ms);
    ASSERT_GT(turn, ms);
    ASSERT_NE(host::cursorPhaseOn(turn), host::cursorPhaseOn(ms)) << ms;
    ASSERT_EQ(host::cursorPhaseOn(turn - 1), host::cursorPhaseOn(ms)) << ms;
  }
}

}  // namespace
