// SPDX-License-Identifier: MIT
// What the monitor shows of a graphics mode, read straight from video memory,
// is each pixel's colour as the VGA itself reports it, through the DAC.
#include <gtest/gtest.h>

#include <random>

#include "pc/adapter.h"
#include "pc/screen.h"
#include "tests/support/pcfixture.h"

namespace {

void setMode(pc::Machine& m, uint16_t mode) {
  pc::Regs r{};
  pc::SegRegs s{};
  if (mode > 0xFF) {
    r.x.ax = 0x4F02;
    r.x.bx = mode;
  } else {
    r.x.ax = mode;
  }
  m.int10(r, s);
}

TEST(Screen, GraphicsModesShowEachPixelThroughTheDac) {
  pc::Machine m(*pc::findAdapter("svga"), zxtest::romFonts());
  std::mt19937 rng(7);
  for (uint16_t mode : {0x12, 0x13, 0x101, 0x103, 0x107}) {
    setMode(m, mode);
    pc::Vga& vga = m.vga();
    ASSERT_EQ(vga.mode(), mode);
    for (int i = 0; i < 256; ++i)
      vga.dac().set(i, uint8_t(rng() & 63), uint8_t(rng() & 63), uint8_t(rng() & 63));
    for (int y = 0; y < vga.height(); ++y)
      for (int x = 0; x < vga.width(); ++x) vga.writePixel(x, y, uint8_t(rng()));
    pc::RgbImage got;
    got.pixels.assign(7, 0x123456);  // a stale frame of another size
    pc::renderScreen(m, pc::ScreenOptions{}, got);
    ASSERT_EQ(got.width, vga.width()) << std::hex << mode;
    ASSERT_EQ(got.height, vga.height()) << std::hex << mode;
    size_t differ = 0;
    for (int y = 0; y < vga.height(); ++y)
      for (int x = 0; x < vga.width(); ++x) {
        const auto c = vga.dac().get(vga.dacIndexAt(x, y));
        const uint32_t want = uint32_t(pc::dacTo8(c[0])) << 16 | uint32_t(pc::dacTo8(c[1])) << 8 |
                              pc::dacTo8(c[2]);
        differ += got.pixels[size_t(y) * got.width + x] != want;
      }
    EXPECT_EQ(differ, 0u) << "mode " << std::hex << mode;
  }
}

}  // namespace
