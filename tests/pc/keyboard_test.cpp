// SPDX-License-Identifier: MIT
// Keyboard, console library, speaker and time as the screens use them.
#include "platform/conio.h"
#include "pc/keymap.h"
#include "tests/support/pcfixture.h"

namespace {

using zxtest::textAt;

// Feeds scripted key words to the console calls and checks what they return, then checks the text
// cells, cursor, speaker events and exit status that the other calls leave behind. A key word
// holds the scan code in its high byte and the character in its low byte.
class KeyboardTest : public zxtest::PcTest {};

TEST_F(KeyboardTest, GetchGivesExtendedKeysAsZeroThenScanCode) {
  host.setKeys({0x3B00, 0x1C0D, 0x4800, 0x011B});
  EXPECT_EQ(zx::getch(), 0);
  EXPECT_NE(zx::kbhit(), 0);  // the scan code is waiting
  EXPECT_EQ(zx::getch(), 0x3B);
  EXPECT_EQ(zx::getch(), 13);
  EXPECT_EQ(zx::getch(), 0);
  EXPECT_EQ(zx::getch(), 0x48);
  EXPECT_EQ(zx::bioskey(0), 0x011B);
  // With the script used up, waiting for a key ends the run instead of blocking.
  EXPECT_THROW(zx::getch(), pc::Exit);
}

TEST_F(KeyboardTest, KbhitAndBioskeyOneLeaveTheKeyWaiting) {
  // The key shows up at the third test, and kbhit and bioskey(1) both count as tests, so the first
  // two find nothing.
  host.addKey(0x3F00, 3);
  EXPECT_EQ(zx::kbhit(), 0);
  EXPECT_EQ(zx::bioskey(1), 0);
  EXPECT_NE(zx::kbhit(), 0);  // third test
  EXPECT_EQ(zx::bioskey(1), 0x3F00);
  EXPECT_NE(zx::kbhit(), 0);
  EXPECT_EQ(zx::bioskey(0), 0x3F00);
  EXPECT_EQ(zx::kbhit(), 0);
}

TEST_F(KeyboardTest, KeyBufferHoldsFifteenWords) {
  for (int k = 0; k < 20; ++k) pc().keys().push(uint16_t(0x1E61 + k));
  EXPECT_EQ(pc().keys().size(), 15u);
}

TEST_F(KeyboardTest, CprintfWritesInTheCurrentAttribute) {
  zx::textcolor(142);  // yellow, blinking
  zx::textbackground(4);
  // gotoxy counts from 1 and the cells from 0, so 20, 13 is column 19, row 12.
  zx::gotoxy(20, 13);
  zx::cprintf("%c", 'b');
  EXPECT_EQ(pc().textChar(19, 12), 'b');
  // 142 is 8Eh, blink plus colour 14; background 4 adds 40h, giving CEh. Colour 13 below has no
  // blink bit, hence 4Dh.
  EXPECT_EQ(pc().textAttr(19, 12), 0xCE);
  zx::textcolor(13);
  EXPECT_EQ(pc().console().textAttr, 0x4D);
  zx::cprintf("x\ny");  // a line feed alone keeps the column
  EXPECT_EQ(pc().textChar(20, 12), 'x');
  EXPECT_EQ(pc().textChar(21, 13), 'y');
  zx::gotoxy(0, 5);  // outside the screen: ignored
  EXPECT_EQ(zx::wherex(), 23);
  zx::clrscr();
  EXPECT_EQ(pc().textAttr(79, 24), 0x4D);
  EXPECT_EQ(zx::wherex(), 1);
  EXPECT_EQ(zx::wherey(), 1);
}

TEST_F(KeyboardTest, CursorShapes) {
  zx::_setcursortype(0);
  EXPECT_FALSE(pc().cursorVisible());
  zx::_setcursortype(2);
  EXPECT_TRUE(pc().cursorVisible());
}

TEST_F(KeyboardTest, SpeakerAndDelayRunOnTheHostsClock) {
  zx::sound(220);
  zx::delay(100);
  zx::nosound();
  // The delay logs no event of its own; it shows only as the 100 ms between the two stamps.
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(host.events[0].ms, 0u);
  EXPECT_EQ(host.events[0].what, "sound 220");
  EXPECT_EQ(host.events[1].ms, 100u);
  EXPECT_EQ(host.events[1].what, "nosound");
}

TEST_F(KeyboardTest, ExitEndsTheRunWithItsStatus) {
  try {
    zx::exitprogram(1);
    FAIL();
  } catch (const pc::Exit& e) {
    EXPECT_EQ(e.status, 1);
  }
}

}  // namespace
