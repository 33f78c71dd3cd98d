// SPDX-License-Identifier: MIT
// The VGA model: planes, latches and the graphics controller; mode 13h
// memory; the VESA windows A (stores) and B (loads).
#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

class VgaTest : public zxtest::PcTest {
 protected:
  void mode(uint16_t m) {
    pc::Regs r{};
    pc::SegRegs s{};
    if (m < 0x100) {
      r.x.ax = m;
    } else {
      r.x.ax = 0x4F02;
      r.x.bx = m;
    }
    zx::int86x(0x10, &r, &r, &s);
  }
  void gc(uint8_t index, uint8_t value) {
    zx::outportb(0x3CE, index);
    zx::outportb(0x3CF, value);
  }
  uint8_t plane(int p, unsigned off) { return pc().vga().plane(p)[off]; }
  bool window(int w, unsigned position) {
    pc::Regs r{};
    r.h.bh = 0;
    r.h.bl = uint8_t(w);
    r.x.dx = uint16_t(position);
    zx::farcall(pc::FarPtr{0x0100, 0xC000}, &r);
    return r.x.ax == 0x004F;
  }
};

TEST_F(VgaTest, WriteModeTwoTakesUnmaskedBitsFromTheLatchesNotFromMemory) {
  mode(0x12);
  // Byte 10 all colour 5, byte 20 all colour 10, through write mode 2.
  gc(5, 2);
  gc(8, 0xFF);
  zx::pokeb(0xA000, 10, 5);
  zx::pokeb(0xA000, 20, 10);
  // Latch byte 10, then store colour 15 at byte 20 through mask 0F.
  gc(8, 0x0F);
  (void)zx::peekb(0xA000, 10);
  zx::pokeb(0xA000, 20, 15);
  const uint8_t want[4] = {0xF0 | 0x0F, 0x0F, 0xF0 | 0x0F, 0x0F};  // colour 5 = planes 0 and 2
  for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 20), want[p]) << "plane " << p;
  // Loads return the plane chosen by the read map register (index 4).
  gc(4, 2);
  EXPECT_EQ(zx::peekb(0xA000, 20), 0xFF);
  gc(4, 1);
  EXPECT_EQ(zx::peekb(0xA000, 20), 0x0F);
}

TEST_F(VgaTest, WriteModeZeroWritesTheByteThroughTheBitMaskAndMapMask) {
  mode(0x12);
  gc(8, 0xF0);
  zx::outportb(0x3C4, 2);
  zx::outportb(0x3C5, 0x05);  // planes 0 and 2 only
  (void)zx::peekb(0xA000, 7);
  zx::pokeb(0xA000, 7, 0xAA);
  EXPECT_EQ(plane(0, 7), 0xA0);
  EXPECT_EQ(plane(1, 7), 0x00);
  EXPECT_EQ(plane(2, 7), 0xA0);
  EXPECT_EQ(plane(3, 7), 0x00);
}

TEST_F(VgaTest, ModeSetResetsTheControllerAndClearsThePlanes) {
  mode(0x12);
  gc(5, 2);
  gc(8, 0x01);
  zx::pokeb(0xA000, 0, 15);
  mode(0x12);
  EXPECT_EQ(pc().vga().gcRegister(5), 0);
  EXPECT_EQ(pc().vga().gcRegister(8), 0xFF);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(plane(p, 0), 0);
}

TEST_F(VgaTest, WindowsAAndBAreIndependentAndCountGranularityUnits) {
  mode(0x101);  // svga: 64 KB window, 4 KB granularity
  ASSERT_TRUE(window(0, 16));  // 64 KB
  zx::pokeb(0xA000, 0x0005, 0x77);
  EXPECT_EQ(pc().vga().framebuffer()[0x10005], 0x77);
  ASSERT_TRUE(window(1, 15));  // 60 KB: byte 10005h is 4 KB + 5 into it
  EXPECT_EQ(zx::peekb(0xA000, 0x1005), 0x77);
  EXPECT_EQ(zx::peekb(0xA000, 0x0005), 0x00);
  EXPECT_EQ(pc().vga().windowPosition(0), 16u);  // loads never move window A
}

TEST_F(VgaTest, NothingAnswersBeyondTheWindowOrTheFrameBuffer) {
  boot("svga-win4k");
  mode(0x101);
  zx::pokeb(0xA000, 0x1000, 0x33);  // past the 4 KB window
  EXPECT_EQ(zx::peekb(0xA000, 0x1000), 0xFF);
  for (uint8_t b : pc().vga().framebuffer()) ASSERT_EQ(b, 0);
  ASSERT_TRUE(window(0, 0xFFFF));  // far past the 2 MB of memory
  zx::pokeb(0xA000, 0, 0x44);
  for (uint8_t b : pc().vga().framebuffer()) ASSERT_EQ(b, 0);
}

TEST_F(VgaTest, WithoutWindowBLoadsSeeWindowA) {
  boot("svga-single-window");
  mode(0x101);
  ASSERT_TRUE(window(0, 32));
  zx::pokeb(0xA000, 9, 0x66);
  EXPECT_FALSE(window(1, 0));
  EXPECT_EQ(zx::peekb(0xA000, 9), 0x66);
}

TEST_F(VgaTest, Mode13IsOneLinearSegment) {
  mode(0x13);
  zx::pokeb(0xA000, 199 * 320 + 319, 200);
  EXPECT_EQ(pc().vga().readPixel(319, 199), 200);
  EXPECT_EQ(pc().vga().dacIndexAt(319, 199), 200);
}

TEST_F(VgaTest, SixteenColourPixelsReachTheDacThroughTheAttributeMapping) {
  mode(0x12);
  pc().vga().writePixel(0, 0, 6);
  pc().vga().writePixel(1, 0, 9);
  EXPECT_EQ(pc().vga().dacIndexAt(0, 0), 0x14);  // brown
  EXPECT_EQ(pc().vga().dacIndexAt(1, 0), 0x39);  // light blue
  EXPECT_EQ(pc().vga().dac().get(0x14), (std::array<uint8_t, 3>{42, 21, 0}));
  EXPECT_EQ(pc().vga().dac().get(0x39), (std::array<uint8_t, 3>{21, 21, 63}));
}

}  // namespace
