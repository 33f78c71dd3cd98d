// SPDX-License-Identifier: MIT
// The colour registers through their ports and the BIOS block load.
#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

// Checks the 256 colour registers by loading them through port writes, a BIOS block load or a mode
// set, then reading them back through the ports. An index goes to 3C8h before writes and to 3C7h
// before reads, and the data port 3C9h then carries red, green and blue in turn, so the order of
// accesses matters.
class DacTest : public zxtest::PcTest {
 protected:
  std::array<uint8_t, 3> readPort(uint8_t index) {
    zx::outportb(0x3C7, index);
    std::array<uint8_t, 3> c{};
    for (auto& v : c) v = zx::inportb(0x3C9);
    return c;
  }
  using Rgb = std::array<uint8_t, 3>;
};

TEST_F(DacTest, WritesAdvanceTheIndexEveryThreeValuesAndWrapAt255) {
  zx::outportb(0x3C8, 254);
  const uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (uint8_t v : values) zx::outportb(0x3C9, v);
  EXPECT_EQ(readPort(254), (Rgb{1, 2, 3}));
  EXPECT_EQ(readPort(255), (Rgb{4, 5, 6}));
  EXPECT_EQ(readPort(0), (Rgb{7, 8, 9}));
}

TEST_F(DacTest, ReadsAdvanceToo) {
  zx::outportb(0x3C8, 10);
  for (int v = 0; v < 6; ++v) zx::outportb(0x3C9, uint8_t(10 + v));
  zx::outportb(0x3C7, 10);
  uint8_t got[6];
  for (auto& g : got) g = zx::inportb(0x3C9);
  for (int v = 0; v < 6; ++v) EXPECT_EQ(got[v], 10 + v);
}

TEST_F(DacTest, ValuesKeepSixBitsAndANewIndexRestartsTheTriple) {
  zx::outportb(0x3C8, 40);
  zx::outportb(0x3C9, 0xFF);
  zx::outportb(0x3C8, 41);  // abandons register 40 after its red
  zx::outportb(0x3C9, 0x40);
  zx::outportb(0x3C9, 0x3F);
  zx::outportb(0x3C9, 0x41);
  // Only the low six bits stay: FFh reads as 63, 40h as 0 and 41h as 1.
  EXPECT_EQ(readPort(40)[0], 63);
  EXPECT_EQ(readPort(41), (Rgb{0, 63, 1}));
}

TEST_F(DacTest, BiosBlockLoadTakesTriplesFromMemory) {
  const pc::FarPtr buf = zx::transferbuffer();
  uint8_t rgb[768];
  // The mask keeps each value within six bits, so the registers can return it unchanged.
  for (int i = 0; i < 768; ++i) rgb[i] = uint8_t((i * 7) & 63);
  zx::copytofar(buf, rgb, sizeof rgb);
  pc::Regs r{};
  pc::SegRegs s{};
  r.x.ax = 0x1012;
  r.x.bx = 0;
  r.x.cx = 256;
  r.x.dx = buf.off;
  s.es = buf.seg;
  zx::int86x(0x10, &r, &r, &s);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(readPort(uint8_t(i)), (Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})) << i;
}

TEST_F(DacTest, ModeSetLoadsTheDefaultPalette) {
  // Blackens register 15 first, so the white read below can only come from the mode set.
  zx::outportb(0x3C8, 15);
  for (int k = 0; k < 3; ++k) zx::outportb(0x3C9, 0);
  pc::Regs r{};
  r.x.ax = 0x0013;
  zx::int86(0x10, &r, &r);
  EXPECT_EQ(readPort(15), (Rgb{63, 63, 63}));
  EXPECT_EQ(readPort(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(readPort(31), (Rgb{63, 63, 63}));  // end of the grey ramp
  r.x.ax = 0x0003;
  zx::int86(0x10, &r, &r);
  EXPECT_EQ(readPort(0x3F), (Rgb{63, 63, 63}));  // the EGA colours: white
  // 14h sets the strong red bit (42) and the weak green bit (21), which gives brown.
  EXPECT_EQ(readPort(0x14), (Rgb{42, 21, 0}));
}

}  // namespace
