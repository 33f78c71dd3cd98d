// SPDX-License-Identifier: MIT
// One call sets the parameters, the display's state and the save's back
// to how the program starts.
#include "program/reset.h"

#include <gtest/gtest.h>

#include <cstring>

#include "display/modes.h"
#include "display/planar.h"
#include "export/gif.h"
#include "export/save.h"
#include "params/params.h"

namespace {

TEST(ResetTest, EveryPartBackToItsStart) {
  zx::xcorner = 1.5;
  zx::mode = 0x101;
  zx::altgetpixel = 1;
  zx::modetable[0] = 0x101;
  zx::activebank = 3;
  zx::screentable[1] = 640;
  zx::reg.x.ax = 0x4F02;
  zx::font = zx::FarPtr{0x1234, 0xC000};
  zx::saveflag = zx::kCannotWrite;
  std::strcpy(zx::gifname, "zorpin07.gif");

  zx::resetprogramstate();

  EXPECT_EQ(zx::xcorner, 0);
  EXPECT_EQ(zx::mode, 0);
  EXPECT_EQ(zx::altgetpixel, 0);
  EXPECT_EQ(zx::modetable[0], 0);
  EXPECT_EQ(zx::activebank, 0);
  EXPECT_EQ(zx::screentable[1], 0);
  EXPECT_EQ(zx::reg.x.ax, 0);
  EXPECT_EQ(zx::font, zx::FarPtr{});
  EXPECT_EQ(zx::saveflag, 0);
  EXPECT_STREQ(zx::gifname, "zorpin01.gif");
}

}  // namespace
