// SPDX-License-Identifier: MIT
// The memory bus: real-mode addresses, what answers where, and that no
// access, however wrong, reaches outside the models.
#include <random>

#include "platform/bios.h"
#include "tests/support/pcfixture.h"

namespace {

using zxtest::PcTest;

class MemoryTest : public PcTest {};

TEST_F(MemoryTest, SegmentAndOffsetFormOneAddressThatWrapsAtOneMegabyte) {
  zx::pokeb(0x1234, 0x0010, 0x5A);
  EXPECT_EQ(zx::peekb(0x1235, 0x0000), 0x5A);  // 12350h both ways
  zx::pokeb(0xFFFF, 0x0020, 0xA5);              // 10FFF0h + 20h wraps to 10h
  EXPECT_EQ(zx::peekb(0x0000, 0x0010), 0xA5);
  zx::pokeb(0x2000, 0xFFFF, 0x11);
  zx::pokeb(0x2000, 0x0000, 0x33);
  zx::pokeb(0x3000, 0x0000, 0x22);
  EXPECT_EQ(zx::peekw(0x2000, 0xFFFF), 0x3311u);  // a word wraps inside its segment
}

TEST_F(MemoryTest, VideoRomIgnoresStoresAndCarriesItsSignature) {
  EXPECT_EQ(zx::peekb(0xC000, 0), 0x55);
  EXPECT_EQ(zx::peekb(0xC000, 1), 0xAA);
  const unsigned char before = zx::peekb(0xC000, 0x1000 + 'A' * 16 + 5);
  zx::pokeb(0xC000, 0x1000 + 'A' * 16 + 5, uint8_t(~before));
  EXPECT_EQ(zx::peekb(0xC000, 0x1000 + 'A' * 16 + 5), before);
}

TEST_F(MemoryTest, TextBufferAtB800HoldsCharacterAndAttribute) {
  zx::pokeb(0xB800, 2 * (3 * 80 + 5), 'Z');
  zx::pokeb(0xB800, 2 * (3 * 80 + 5) + 1, 0x1E);
  EXPECT_EQ(pc().textChar(5, 3), 'Z');
  EXPECT_EQ(pc().textAttr(5, 3), 0x1E);
}

TEST_F(MemoryTest, SegmentA000IsNotDecodedInTextModeAndIsTheVgaOtherwise) {
  zx::pokeb(0xA000, 0x100, 0x42);
  EXPECT_EQ(zx::peekb(0xA000, 0x100), 0xFF);
  pc::Regs r{};
  r.x.ax = 0x0013;
  zx::int86(0x10, &r, &r);
  zx::pokeb(0xA000, 0x100, 0x42);
  EXPECT_EQ(zx::peekb(0xA000, 0x100), 0x42);
  EXPECT_EQ(pc().vga().linear()[0x100], 0x42);
}

// A run of stores wraps inside its segment, going up or down, in video
// memory and in ordinary memory alike.
TEST_F(MemoryTest, RunOfStoresWrapsInsideItsSegment) {
  pc::Regs r{};
  r.x.ax = 0x0013;
  zx::int86(0x10, &r, &r);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  zx::pokebs(0xA000, 0xFFFE, 1, bytes, 4);
  EXPECT_EQ(pc().vga().linear()[0xFFFE], 1);
  EXPECT_EQ(pc().vga().linear()[0xFFFF], 2);
  EXPECT_EQ(pc().vga().linear()[0x0000], 3);
  EXPECT_EQ(pc().vga().linear()[0x0001], 4);
  zx::pokebs(0xA000, 320, -320, bytes, 3);  // one row up, then past the top
  EXPECT_EQ(pc().vga().linear()[320], 1);
  EXPECT_EQ(pc().vga().linear()[0], 2);
  EXPECT_EQ(pc().vga().linear()[0x10000 - 320], 3);
  zx::pokebs(0x5000, 0xFFFF, 2, bytes, 2);
  EXPECT_EQ(zx::peekb(0x5000, 0xFFFF), 1);
  EXPECT_EQ(zx::peekb(0x5000, 0x0001), 2);
}

TEST_F(MemoryTest, BlockFillWrapsInsideItsSegment) {
  pc::Regs r{};
  r.x.ax = 0x0013;
  zx::int86(0x10, &r, &r);
  zx::fillb(0xA000, 0xFFF0, 7, 0x20);
  EXPECT_EQ(pc().vga().linear()[0xFFFF], 7);
  EXPECT_EQ(pc().vga().linear()[0x000F], 7);
  EXPECT_EQ(pc().vga().linear()[0x0010], 0);
  zx::fillb(0xA000, 0, 9, 0xFFFFFFFFu);  // an absurd count ends after one lap
  EXPECT_EQ(pc().vga().linear()[0x1234], 9);
}

// Random loads, stores, fills, port accesses and BIOS requests in every mode
// and on every adapter: under the sanitizers any access outside a model's
// arrays fails the test.
TEST_F(MemoryTest, NoAccessReachesOutsideTheModels) {
  std::mt19937 rng(1234);
  const char* adapters[] = {"svga", "vga", "svga-win4k", "svga-single-window", "svga-1mb"};
  const uint16_t modes[] = {0x03, 0x12, 0x13, 0x101, 0x103, 0x105, 0x107};
  for (const char* a : adapters) {
    boot(a);
    for (uint16_t mode : modes) {
      pc::Regs r{};
      pc::SegRegs s{};
      if (mode < 0x100) {
        r.x.ax = mode;
      } else {
        r.x.ax = 0x4F02;
        r.x.bx = mode;
      }
      zx::int86x(0x10, &r, &r, &s);
      for (int k = 0; k < 4000; ++k) {
        const unsigned seg = rng() & 0xFFFF, off = rng() & 0xFFFF, v = rng() & 0xFF;
        switch (rng() % 9) {
          case 0: zx::pokeb(seg, off, uint8_t(v)); break;
          case 1: (void)zx::peekb(seg, off); break;
          case 2: zx::pokeb(0xA000, off, uint8_t(v)); break;
          case 3: (void)zx::peekw(0xA000, off); break;
          case 4: zx::fillb(seg, off, uint8_t(v), rng() % 70000); break;
          case 5: zx::outportb(0x3C0 + (rng() & 0x1F), uint8_t(v)); break;
          case 6: (void)zx::inportb(rng() & 0xFFFF); break;
          case 7: {
            pc::Regs q{};
            q.x.bx = uint16_t(rng());
            q.x.dx = uint16_t(rng());
            zx::farcall(pc::FarPtr{0x0100, 0xC000}, &q);
            break;
          }
          default: {
            pc::Regs q{};
            pc::SegRegs qs{};
            const uint8_t fns[] = {0x02, 0x06, 0x08, 0x09, 0x0C, 0x0D, 0x0E, 0x10, 0x11};
            q.h.ah = fns[rng() % 9];
            q.h.al = uint8_t(rng());
            if (q.h.ah == 0x10) q.h.al = (rng() & 1) ? 0x12 : 0x17;
            if (q.h.ah == 0x0E && (q.h.al == 7)) q.h.al = 'x';
            q.x.bx = uint16_t(rng());
            q.x.cx = uint16_t(rng());
            q.x.dx = uint16_t(rng());
            qs.es = uint16_t(rng());
            zx::int86x(0x10, &q, &q, &qs);
          }
        }
      }
    }
  }
  SUCCEED();
}

}  // namespace
