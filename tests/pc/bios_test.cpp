// SPDX-License-Identifier: MIT
// The video BIOS, its VESA extension and the equipment word.
#include <cstring>

#include "platform/bios.h"
#include "display/modes.h"
#include "tests/support/pcfixture.h"

namespace {

// Drives the video BIOS as a real-mode program would: registers are loaded, interrupt 10h or 11h
// is raised, and the result is checked in the returned registers, the text cells, the VGA model or
// memory at a segment and offset. Blocks too large for registers travel through the transfer
// buffer, whose address goes in ES:DI. Tests that depend on an adapter's modes or memory boot its
// profile first, because the answers follow from it.
class BiosTest : public zxtest::PcTest {
 protected:
  // Takes the registers by value, so the caller sees results only in the returned copy. ES comes
  // back only through s; without it a zeroed set is used and dropped.
  pc::Regs call(pc::Regs r, pc::SegRegs* s = nullptr) {
    pc::SegRegs local{};
    zx::int86x(0x10, &r, &r, s ? s : &local);
    return r;
  }
  pc::Regs ax(uint16_t v) {
    pc::Regs r{};
    r.x.ax = v;
    return call(r);
  }
};

TEST_F(BiosTest, EquipmentWordBitOneIsTheCoprocessor) {
  pc::Regs r{};
  zx::int86(0x11, &r, &r);
  EXPECT_EQ(r.x.ax & 2, 2);
  boot("svga", pc::MachineSettings{false, 7});
  r = {};
  zx::int86(0x11, &r, &r);
  EXPECT_EQ(r.x.ax & 2, 0);
}

TEST_F(BiosTest, FontInformationPointsAtTheRomSets) {
  pc::Regs r{};
  pc::SegRegs s{};
  r.x.ax = 0x1130;
  r.h.bh = 0x06;
  r = call(r, &s);
  // CX is the bytes per glyph and so the stride: 'A' is 41h, which puts its 16 rows 410h bytes
  // past BP.
  EXPECT_EQ(r.x.cx, 16);
  // Bitmaps of 'A' straight from the font file, at ES:BP.
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(zx::peekb(s.es, r.x.bp + 'A' * 16 + k), zxtest::romFonts().font16['A' * 16 + k]);
  r = {};
  r.x.ax = 0x1130;
  r.h.bh = 0x03;
  r = call(r, &s);
  EXPECT_EQ(r.x.cx, 8);
  for (int k = 0; k < 8; ++k)
    EXPECT_EQ(zx::peekb(s.es, r.x.bp + 0xC4 * 8 + k), zxtest::romFonts().font8[0xC4 * 8 + k]);
}

TEST_F(BiosTest, ScrollUpBlanksTheTextScreenWithoutMovingTheCursor) {
  for (int c = 0; c < 80; ++c) pc().setTextCell(c, 24, 'x', 0x1F);
  pc().setCursor(10, 5);
  pc::Regs r{};
  // AL and CX stay 0: a count of 0 blanks the window instead of scrolling it, and CX puts its top
  // left corner at 0, 0. BH is the attribute the blanks take.
  r.h.ah = 0x06;
  r.h.bh = 0x4E;
  r.h.dh = 48;
  r.h.dl = 128;  // beyond the screen: the whole screen
  call(r);
  for (int row = 0; row < 25; ++row)
    for (int c = 0; c < 80; ++c) {
      ASSERT_EQ(pc().textChar(c, row), ' ');
      ASSERT_EQ(pc().textAttr(c, row), 0x4E);
    }
  EXPECT_EQ(pc().cursorCol(), 10);
  EXPECT_EQ(pc().cursorRow(), 5);
}

TEST_F(BiosTest, ReadCharacterAndAttributeAtTheCursor) {
  pc().setTextCell(3, 2, 'L', 0x9E);
  pc::Regs r{};
  r.h.ah = 0x02;
  r.h.dl = 3;
  r.h.dh = 2;
  call(r);
  r = {};
  r.h.ah = 0x08;
  r = call(r);
  EXPECT_EQ(r.h.al, 'L');
  EXPECT_EQ(r.h.ah, 0x9E);
}

TEST_F(BiosTest, SetModeClearsTheScreen) {
  pc().setTextCell(0, 0, 'q', 0x71);
  ax(0x0003);
  EXPECT_EQ(pc().textChar(0, 0), ' ');
  EXPECT_EQ(pc().textAttr(0, 0), 0x07);
  ax(0x0013);
  zx::pokeb(0xA000, 5, 9);
  // Setting the mode already in use must clear the memory too.
  ax(0x0013);
  EXPECT_EQ(zx::peekb(0xA000, 5), 0);
}

TEST_F(BiosTest, ReadPixelWorksInEveryGraphicsMode) {
  struct Case {
    uint16_t mode;
    int x, y;
  } cases[] = {{0x12, 639, 479}, {0x13, 319, 199}, {0x101, 639, 479}, {0x107, 1279, 1023}};
  for (const auto& c : cases) {
    pc::Regs r{};
    if (c.mode < 0x100) {
      r.x.ax = c.mode;
    } else {
      r.x.ax = 0x4F02;
      r.x.bx = c.mode;
    }
    call(r);
    // 13 fits the four bits a pixel has in mode 12h, so one value serves the 16-colour and
    // 256-colour modes.
    pc().vga().writePixel(c.x, c.y, 13);
    r = {};
    r.h.ah = 0x0D;
    r.x.cx = uint16_t(c.x);
    r.x.dx = uint16_t(c.y);
    EXPECT_EQ(call(r).h.al, 13) << std::hex << c.mode;
  }
}

TEST_F(BiosTest, ControllerInformationListsTheProfilesModesInRom) {
  boot("svga-extra-modes");
  const pc::FarPtr buf = zx::transferbuffer();
  pc::Regs r{};
  pc::SegRegs s{};
  r.x.ax = 0x4F00;
  r.x.di = buf.off;
  s.es = buf.seg;
  r = call(r, &s);
  ASSERT_EQ(r.x.ax, 0x004F);
  zx::VESABLOCK vb;
  zx::copyfromfar(&vb, buf, sizeof vb);
  EXPECT_EQ(std::memcmp(vb.vesasig, "VESA", 4), 0);
  EXPECT_EQ(vb.memory, 32);
  EXPECT_EQ(vb.videomode.seg, 0xC000);
  std::vector<uint16_t> listed;
  // Only the FFFFh end mark stops this walk.
  for (unsigned k = 0;; ++k) {
    const uint16_t m = uint16_t(zx::peekw(vb.videomode.seg, vb.videomode.off + 2 * k));
    if (m == 0xFFFF) break;
    listed.push_back(m);
  }
  EXPECT_EQ(listed, pc().profile().modes);
  char oem[64] = {};
  zx::copyfromfar(oem, vb.oemstring, sizeof oem - 1);
  EXPECT_GT(std::strlen(oem), 0u);
}

TEST_F(BiosTest, ModeInformationGivesTheWindowGeometryAndRoutine) {
  boot("svga-gran64");
  const pc::FarPtr buf = zx::transferbuffer();
  pc::Regs r{};
  pc::SegRegs s{};
  r.x.ax = 0x4F01;
  r.x.cx = 0x101;
  r.x.di = buf.off;
  s.es = buf.seg;
  ASSERT_EQ(call(r, &s).x.ax, 0x004F);
  zx::VESAMODE vm;
  zx::copyfromfar(&vm, buf, sizeof vm);
  EXPECT_EQ(vm.attrib & 1, 1);
  EXPECT_EQ(vm.wingran, 64);
  EXPECT_EQ(vm.winsize, 64);
  EXPECT_EQ(vm.wina_seg, 0xA000);
  EXPECT_EQ(vm.winfuncptr, (pc::FarPtr{0x0100, 0xC000}));
}

TEST_F(BiosTest, VesaModeSetRefusesModesTheAdapterCannotShow) {
  boot("svga-1mb");
  pc::Regs r{};
  r.x.ax = 0x4F02;
  r.x.bx = 0x107;  // 1280 x 1024 needs 20 blocks
  // AL = 4Fh says the function exists, AH = 1 that it failed; the text mode must survive the
  // refusal.
  EXPECT_EQ(call(r).x.ax, 0x014F);
  EXPECT_EQ(pc().vga().kind(), pc::VideoKind::Text);
  r.x.ax = 0x4F02;
  // 1024 x 768 at a byte a pixel takes 12 blocks of 64 KB, within the 16 of one megabyte.
  r.x.bx = 0x105;
  EXPECT_EQ(call(r).x.ax, 0x004F);
  EXPECT_EQ(pc().vga().width(), 1024);
}

TEST_F(BiosTest, WithoutTheExtensionNothingAnswers) {
  boot("vga");
  pc::Regs r{};
  r.x.ax = 0x4F00;
  EXPECT_EQ(call(r).x.ax, 0x4F00);
  r = {};
  r.x.dx = 3;
  zx::farcall(pc::FarPtr{0x0100, 0xC000}, &r);
  EXPECT_EQ(pc().vga().windowMoves(0), 0u);
}

TEST_F(BiosTest, FarCallsElsewhereReturnAtOnce) {
  pc::Regs r{};
  r.x.ax = 0x1234;
  r.x.dx = 5;
  zx::farcall(pc::FarPtr{0x0000, 0x0000}, &r);
  // One byte past the window routine's entry at C000:0100h, so an exact match of the address is
  // needed.
  zx::farcall(pc::FarPtr{0x0101, 0xC000}, &r);
  EXPECT_EQ(r.x.ax, 0x1234);
  EXPECT_EQ(pc().vga().windowMoves(0), 0u);
}

}  // namespace
