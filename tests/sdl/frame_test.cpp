// The window's fast read of video memory shows exactly what the virtual
// PC's own renderer shows, in every kind of mode.
#include <gtest/gtest.h>

#include <random>

#include "host/sdl/frame.h"
#include "pc/adapter.h"
#include "tests/support/pcfixture.h"

namespace {

// Sets each mode through the video interrupt, fills the screen with random content and a random
// palette, and compares the two renderers pixel by pixel, with blinking characters both shown and
// hidden.
void setMode(pc::Machine& m, uint16_t mode) {
  pc::Regs r{};
  pc::SegRegs s{};
  // Numbers above FFh do not fit in AL, so they go through VESA function 4F02h with the mode in
  // BX.
  if (mode > 0xFF) {
    r.x.ax = 0x4F02;
    r.x.bx = mode;
  } else {
    r.x.ax = mode;
  }
  m.int10(r, s);
}

TEST(Frame, SameAsTheVirtualScreen) {
  pc::Machine m(*pc::findAdapter("svga"), zxtest::romFonts());
  // The fixed seed makes a failure repeat with the same content.
  std::mt19937 rng(7);
  for (uint16_t mode : {0x03, 0x12, 0x13, 0x101, 0x103, 0x107}) {
    setMode(m, mode);
    pc::Vga& vga = m.vga();
    ASSERT_EQ(vga.mode(), mode);
    // DAC components have six bits, 0 to 63.
    for (int i = 0; i < 256; ++i)
      vga.dac().set(i, uint8_t(rng() & 63), uint8_t(rng() & 63), uint8_t(rng() & 63));
    if (vga.kind() == pc::VideoKind::Text) {
      for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) m.setTextCell(col, row, uint8_t(rng()), uint8_t(rng()));
    } else {
      for (int y = 0; y < vga.height(); ++y)
        for (int x = 0; x < vga.width(); ++x) vga.writePixel(x, y, uint8_t(rng()));
    }
    for (bool blink : {false, true}) {
      pc::ScreenOptions opt;
      opt.nineDotText = true;
      opt.blinkVisible = blink;
      pc::RgbImage want, got;
      pc::renderScreen(m, opt, want);
      got.pixels.assign(7, 0x123456);  // a stale frame of another size
      host::renderFrame(m, opt, got);
      ASSERT_EQ(got.width, want.width) << std::hex << mode;
      ASSERT_EQ(got.height, want.height) << std::hex << mode;
      // Counting gives one failure per image instead of one per pixel; the size checks above come
      // first because both images share the index.
      size_t differ = 0;
      for (size_t i = 0; i < want.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
      EXPECT_EQ(differ, 0u) << "mode " << std::hex << mode;
    }
  }
}

}  // namespace
