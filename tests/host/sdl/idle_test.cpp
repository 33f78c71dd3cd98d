// SPDX-License-Identifier: MIT
// The pointer, the screen saver and the program's pace.
#include "host/sdl/idle.h"

#include <gtest/gtest.h>

namespace {

using host::IdleWatch;

TEST(IdleWatch, PointerHidesAfterRestAndInFullscreen) {
  IdleWatch w;
  EXPECT_TRUE(w.pointerShown(0, false)) << "there at the start";
  EXPECT_EQ(w.nextChange(0, false), IdleWatch::kPointerRestMs);
  EXPECT_FALSE(w.pointerShown(IdleWatch::kPointerRestMs, false));
  w.pointerMoved(5000);
  EXPECT_TRUE(w.pointerShown(6999, false));
  EXPECT_FALSE(w.pointerShown(6999, true)) << "never in fullscreen";
  EXPECT_FALSE(w.pointerShown(7000, false));
  EXPECT_EQ(w.nextChange(7000, false), IdleWatch::kNever);
}

// Polling without waiting (a picture rendering, colours cycling) keeps the
// screen saver off; a wait for a key allows it at once, and so does a
// second without polling.
TEST(IdleWatch, ScreenSaverOnlyWhenNothingToWatch) {
  IdleWatch w;
  const uint64_t rest = 10000;  // the pointer long at rest
  EXPECT_TRUE(w.screensaverAllowed(rest, false));
  EXPECT_FALSE(w.screensaverAllowed(rest, true)) << "fullscreen";
  w.polled(rest);
  w.polled(rest + 500);
  EXPECT_FALSE(w.screensaverAllowed(rest + 900, false));
  EXPECT_EQ(w.nextChange(rest + 900, false), rest + 500 + IdleWatch::kBusyLingerMs);
  EXPECT_TRUE(w.screensaverAllowed(rest + 1500, false)) << "a second without polling";
  w.polled(rest + 2000);
  w.waiting();
  EXPECT_TRUE(w.screensaverAllowed(rest + 2001, false)) << "waiting for a key";
  EXPECT_EQ(w.nextChange(rest + 2001, false), IdleWatch::kNever);
}

}  // namespace
