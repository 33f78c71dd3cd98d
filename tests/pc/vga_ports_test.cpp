// SPDX-License-Identifier: MIT
// The graphics controller and the sequencer as ports: every index keeps
// what was stored there, a mode set loads the start values and leaves the
// index registers alone.
#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

class VgaPortsTest : public zxtest::PcTest {
 protected:
  void mode12() {
    pc::Regs r{};
    r.x.ax = 0x12;
    zx::int86(0x10, &r, &r);
  }
  uint8_t gc(uint8_t index) {
    zx::outportb(0x3CE, index);
    return zx::inportb(0x3CF);
  }
};

TEST_F(VgaPortsTest, EachGraphicsIndexReadsBackItsOwnValue) {
  mode12();
  for (int i = 0; i < 16; ++i) {
    zx::outportb(0x3CE, uint8_t(i));
    zx::outportb(0x3CF, uint8_t(0x11 * i + 3));
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gc(uint8_t(i)), uint8_t(0x11 * i + 3)) << "index " << i;
  // Only the low four bits choose the register.
  EXPECT_EQ(gc(0x25), uint8_t(0x11 * 5 + 3));
  EXPECT_EQ(zx::inportb(0x3CE), 5);
}

TEST_F(VgaPortsTest, ModeSetLoadsStartValuesAndKeepsTheIndexes) {
  mode12();
  for (int i = 0; i < 16; ++i) {
    zx::outportb(0x3CE, uint8_t(i));
    zx::outportb(0x3CF, 0x5A);
  }
  zx::outportb(0x3C4, 2);
  zx::outportb(0x3C5, 0x03);
  zx::outportb(0x3CE, 7);
  mode12();
  EXPECT_EQ(zx::inportb(0x3CE), 7);
  EXPECT_EQ(zx::inportb(0x3C4), 2);
  EXPECT_EQ(zx::inportb(0x3C5), 0x0F);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(gc(uint8_t(i)), i == 8 ? 0xFF : 0) << "index " << i;
}

TEST_F(VgaPortsTest, TheSequencerKeepsOnlyTheMapMask) {
  mode12();
  zx::outportb(0x3C4, 2);
  zx::outportb(0x3C5, 0xF6);
  EXPECT_EQ(zx::inportb(0x3C5), 0x06);
  zx::outportb(0x3C4, 0x0B);  // index 3: three bits choose
  EXPECT_EQ(zx::inportb(0x3C4), 3);
  zx::outportb(0x3C5, 0x77);
  EXPECT_EQ(zx::inportb(0x3C5), 0);
  zx::outportb(0x3C4, 2);
  EXPECT_EQ(zx::inportb(0x3C5), 0x06);
}

}  // namespace
