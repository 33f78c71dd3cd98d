// SPDX-License-Identifier: MIT
// The VESA probe and the mode switch.
#include "display/modes.h"

#include "params/params.h"
#include "tests/support/pcfixture.h"

namespace {

class ModesTest : public zxtest::PcTest {
 protected:
  // Copies the list with its end mark FFFFh, so an empty list compares as {0xFFFF}. Without a mark
  // the copy stops at the end of the array.
  std::vector<uint16_t> table() {
    std::vector<uint16_t> v;
    for (uint16_t m : zx::modetable) {
      v.push_back(m);
      if (m == 0xFFFF) break;
    }
    return v;
  }
};

// locationshift is the power of two of the window size: 65536 gives 16, 16384 gives 14, 4096 gives
// 12. bankshift does the same for window size over granularity, so 64 KB steps in a 64 KB window
// give 0.
TEST_F(ModesTest, ProbeOnEachAdapter) {
  const std::vector<uint16_t> svga = {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0xFFFF};
  const struct {
    const char* adapter;
    int result;
    std::vector<uint16_t> modes;
    int blocks;
    long banksize;
    int locationshift, bankshift;
  } cases[] = {
      {"svga", 1, svga, 32, 65536, 16, 4},
      {"svga-gran64", 1, svga, 32, 65536, 16, 0},
      {"svga-win4k", 1, svga, 32, 4096, 12, 0},
      {"svga-win16k", 1, svga, 32, 16384, 14, 0},
      {"svga-1mb", 1, svga, 16, 65536, 16, 4},
      // 110h to 11Bh after the usual list are not recorded.
      {"svga-extra-modes", 1, svga, 32, 65536, 16, 4},
      // 6Ah is below 9Ah and 10Dh above 109h: nothing is recorded.
      {"svga-odd-modes", 1, {0xFFFF}, 32, 65536, 16, 4},
      // Room for 11 numbers: the first 11 in range, in the BIOS's order.
      {"svga-crowded", 1, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x9A, 0x9B, 0x9C, 0xFFFF},
       32, 65536, 16, 4},
      {"svga-no-103", 1, {0x100, 0x101, 0x102, 0x104, 0x105, 0x106, 0x107, 0xFFFF}, 32, 65536, 16, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    boot(c.adapter);
    EXPECT_EQ(zx::initvesa(), c.result);
    EXPECT_EQ(table(), c.modes);
    EXPECT_EQ(zx::memoryblocks, c.blocks);
    EXPECT_EQ(zx::banksize, c.banksize);
    EXPECT_EQ(zx::locationshift, c.locationshift);
    EXPECT_EQ(zx::bankshift, c.bankshift);
    EXPECT_EQ(zx::winfuncptr, (pc::FarPtr{0x0100, 0xC000}));
  }
}

TEST_F(ModesTest, WithoutTheExtensionTheProbeChangesNothing) {
  boot("vga");
  EXPECT_EQ(zx::initvesa(), 0);
  // Zero, not FFFFh: the probe does not even write an end mark here, unlike on an adapter whose
  // modes are all out of range.
  EXPECT_EQ(zx::modetable[0], 0);
  EXPECT_EQ(zx::memoryblocks, 0);
  EXPECT_EQ(zx::banksize, 0);
  EXPECT_EQ(zx::winfuncptr, pc::FarPtr{});
}

// A window the pixel routines cannot address leaves the program with
// mode 13h only, rather than scattering pixels over the frame buffer.
TEST_F(ModesTest, UnusableWindowGeometryCountsAsNoExtension) {
  boot("svga-no-modeinfo");
  EXPECT_EQ(zx::initvesa(), 0);
  // A copy, so the changes below leave the shared profile as it was.
  pc::AdapterProfile odd = *pc::findAdapter("svga");
  odd.winSizeKB = 32;  // not 4, 16 or 64 KB
  boot(odd);
  EXPECT_EQ(zx::initvesa(), 0);
  // The window is made usable again, so that the granularity alone is at fault. 64 / 3 gives 21,
  // which is no power of two and cannot be done by a shift; a granularity of 0 would mean dividing
  // by zero.
  odd.winSizeKB = 64;
  odd.winGranKB = 3;  // ratio 21
  boot(odd);
  EXPECT_EQ(zx::initvesa(), 0);
  odd.winGranKB = 0;
  boot(odd);
  EXPECT_EQ(zx::initvesa(), 0);
}

// pitch is the bytes from one row to the next. Planar mode 12h packs eight pixels into a byte of
// each plane, 640 / 8 = 80; the 256-colour modes use a byte per pixel. Checking the last row
// catches a table filled too short.
TEST_F(ModesTest, SetModeFillsResolutionAndRowTable) {
  const struct {
    int mode, xres, yres;
    long pitch;
    pc::VideoKind kind;
  } cases[] = {
      {0x12, 640, 480, 80, pc::VideoKind::Planar16},     {0x13, 320, 200, 320, pc::VideoKind::Linear256},
      {0x101, 640, 480, 640, pc::VideoKind::Banked256},  {0x103, 800, 600, 800, pc::VideoKind::Banked256},
      {0x105, 1024, 768, 1024, pc::VideoKind::Banked256}, {0x107, 1280, 1024, 1280, pc::VideoKind::Banked256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    zx::setmode(c.mode);
    EXPECT_EQ(zx::xres, c.xres);
    EXPECT_EQ(zx::yres, c.yres);
    EXPECT_EQ(zx::screentable[c.yres - 1], (c.yres - 1) * c.pitch);
    EXPECT_EQ(pc().vga().kind(), c.kind);
    EXPECT_EQ(pc().vga().width(), c.xres);
  }
  zx::setmode(0x12);
  EXPECT_EQ(zx::screentable[479], 38320);
  zx::setmode(0x107);
  // 1023 * 1280 is far beyond 16 bits, so the entries have to be wider than that.
  EXPECT_EQ(zx::screentable[1023], 1309440);
}

// 7 stands for a bank left selected earlier. -1 matches no bank number, so after a VESA mode is
// set the next access cannot mistake a remembered bank for the current one.
TEST_F(ModesTest, OnlyVesaModesResetTheBankCache) {
  zx::activebank = 7;
  zx::setmode(0x12);
  zx::setmode(0x13);
  zx::setmode(3);
  EXPECT_EQ(zx::activebank, 7);
  zx::setmode(0x103);
  EXPECT_EQ(zx::activebank, -1);
}

// The adapter itself is in text mode at the end, while xres, yres and the row table still describe
// 105h. Code that reads them after the switch back to text gets the picture's size.
TEST_F(ModesTest, TextModeKeepsTheLastGraphicsResolution) {
  zx::setmode(0x105);
  zx::setmode(3);
  EXPECT_EQ(zx::xres, 1024);
  EXPECT_EQ(zx::yres, 768);
  EXPECT_EQ(zx::screentable[767], 767 * 1024);
  EXPECT_EQ(pc().vga().kind(), pc::VideoKind::Text);
}

}  // namespace
