// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "params/params.h"
#include "screens/menus.h"
#include "display/modes.h"
#include "entrytest.h"

namespace {

using entrytest::EntryTest;
using entrytest::keyWords;
using zxtest::textAt;

// Runs the mode and palette menus on the virtual PC with scripted keys and checks the value
// chosen, the beeps and the screen. The menu is recorded at each delay, through a hook that
// watch() installs, because the blinking letter and the messages are there to be seen during a
// pause. The tests then read the recorded pauses in order: a plain choice gives one, and each
// refusal adds more. After booting another adapter the hook has to be installed again, which on()
// does.
std::string n(int count, char c) { return std::string(size_t(count), c); }
std::string framed(const std::string& content) { return " \xBA" + content + "\xBA "; }

// All rows are 59 cells wide, columns 12 to 70: a blank, a frame character, 55 cells, a frame
// character and a blank. Here the 55 are 26 + 3 + 26.
const std::string kTop = " \xC9" + n(26, '\xCD') + "\xB5\x9D\xC6" + n(26, '\xCD') + "\xBB ";
const std::string kSingle = " \xC7" + n(55, '\xC4') + "\xB6 ";
const std::string kDouble = " \xCC" + n(55, '\xCD') + "\xB9 ";
const std::string kBottom = " \xC8" + n(55, '\xCD') + "\xBC ";
const std::string kTitle = framed("             KESTRAL-DUNBOR FRACTAL PROGRAM            ");

const std::vector<std::string> kModeMenu = {
    kTop,
    kTitle,
    kSingle,
    framed("      SELECT GRAPHICS MODE  (ESC TO QUIT PROGRAM):     "),
    kDouble,
    framed("      a: VGA        13H ( 320 x  200 x 256)            "),
    framed("      b: SVGA VESA 101H ( 640 x  480 x 256)            "),
    framed("      c: SVGA VESA 103H ( 800 x  600 x 256)            "),
    framed("      d: SVGA VESA 105H (1024 x  768 x 256)            "),
    framed("      e: SVGA VESA 107H (1280 x 1024 x 256)            "),
    kSingle,
    framed(n(55, ' ')),
    kBottom,
};
const std::vector<std::string> kPaletteMenu = {
    kTop,
    kTitle,
    kSingle,
    framed("         SELECT PALETTE  (ESC TO QUIT PROGRAM):        "),
    kDouble,
    framed("      a: Multicolor gradient                           "),
    framed("      b: Red/Green/Blue gradient                       "),
    framed("      c: Multicolor gradient, variation                "),
    framed("      d: Fractint volcano.map                          "),
    framed("      e: Fractint neon.map                             "),
    kBottom,
};

// What the screen shows during one pause of a menu.
struct Pause {
  unsigned ms;
  std::vector<std::string> rows;  // the menu's rows, columns 12 to 70
  std::string message;            // row 19 from column 20
  // Counted from 1, and left at 0 when no cell blinks.
  int blinkingCol = 0, blinkingRow = 0;
  char blinkingLetter = 0;
};

class MenuTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    watch();
  }
  // Drops the pauses seen on the former adapter, so that sizes and indexes count from the new
  // boot.
  void on(const std::string& adapter) {
    boot(adapter);
    pauses.clear();
    watch();
  }
  void watch() {
    host.onDelay = [this](unsigned ms) {
      // The message is read as 40 cells, trailing blanks included, so expected messages have to be
      // padded to 40.
      Pause p{ms, {}, textAt(pc(), 20, 19, 40)};
      // Always 13 rows, the height of the mode menu; the palette menu fills only the first 11.
      for (int row = 8; row <= 20; ++row) p.rows.push_back(textAt(pc(), 12, row, 59));
      // Scans the whole screen for attribute bit 7, the blink bit. There is no early exit, so with
      // several blinking cells the last in reading order would be recorded.
      for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
          if (pc().textAttr(col - 1, row - 1) & 0x80) {
            p.blinkingCol = col;
            p.blinkingRow = row;
            p.blinkingLetter = char(pc().textChar(col - 1, row - 1));
          }
      pauses.push_back(p);
    };
  }
  // Keys are queued after initvesa and before the menu starts reading them.
  void mode(const std::vector<uint16_t>& words) {
    zx::initvesa();
    host.setKeys(words);
    zx::choosemode();
  }
  std::vector<Pause> pauses;
};

struct MenuKeys {
  std::vector<uint16_t> words;
  // The palette test also derives the blinking row from this value.
  int expected;  // mode or palflag
  int beeps;
  char letter;  // the one shown blinking
};

TEST_F(MenuTest, ModeMenuKeys) {
  // Each refused byte costs two beeps: in the sixth case f, F, 1, Enter and the space come before
  // the a and make 10. An extended key arrives as two bytes, a 0 and then its scan code, and each
  // is judged as a letter of its own.
  const MenuKeys cases[] = {
      {keyWords("a"), 0x13, 0, 'a'},
      {keyWords("B"), 0x101, 0, 'b'},
      {keyWords("c"), 0x103, 0, 'c'},
      {keyWords("D"), 0x105, 0, 'd'},
      {keyWords("e"), 0x107, 0, 'e'},
      {keyWords("fF1\r a"), 0x13, 10, 'a'},
      {{entrytest::kF7}, 0x13, 2, 'a'},      // 0 beeps, 41h counts as A
      {{0x4400}, 0x105, 2, 'd'},            // F10: 44h counts as D
      {{0x8500, 0x3062}, 0x101, 4, 'b'},    // F11: 0 and 85h both beep
  };
  for (const MenuKeys& c : cases) {
    SCOPED_TRACE(c.letter);
    pauses.clear();
    host.events.clear();
    // Cleared so that the mode left by the case before cannot pass for this one's choice.
    zx::mode = 0;
    mode(c.words);
    EXPECT_EQ(zx::mode, c.expected);
    EXPECT_EQ(host.beeps(), c.beeps);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].ms, 1000u);
    EXPECT_EQ(pauses[0].blinkingLetter, c.letter);
    EXPECT_EQ(pauses[0].blinkingCol, 20);
    // Choice a stands on row 13, so d, for example, blinks on row 16.
    EXPECT_EQ(pauses[0].blinkingRow, c.letter - 'a' + 13);
  }
}

TEST_F(MenuTest, ModeMenuScreen) {
  mode(keyWords("b"));
  for (int k = 0; k < 13; ++k) EXPECT_EQ(pauses[0].rows[size_t(k)], kModeMenu[size_t(k)]) << "row " << k + 8;
  // Light magenta on red, the confirmed letter blinking yellow; the rest of
  // the screen as the mode set left it.
  for (int row = 8; row <= 20; ++row)
    for (int col = 12; col <= 70; ++col) {
      // 4Dh is colour 13 on background 4. CEh is the blink bit 80h, the same background 4 and
      // colour 14. Row 14 is choice b.
      const int expected = row == 14 && col == 20 ? 0xCE : 0x4D;
      ASSERT_EQ(pc().textAttr(col - 1, row - 1), expected) << col << "," << row;
    }
  // These calls count from 0, so the two cells are columns 11 and 71 of row 8, just outside the
  // menu on either side.
  EXPECT_EQ(pc().textAttr(10, 7), 0x07);
  EXPECT_EQ(pc().textAttr(70, 7), 0x07);
  EXPECT_EQ(pc().textChar(10, 7), ' ');
  // Bit 5 of the cursor's start line is set, which hides the cursor on a VGA.
  EXPECT_EQ(pc().cursorShape(), 0x2000);
  // The yellow of the confirmed letter must not stay behind as the console's current attribute.
  EXPECT_EQ(pc().console().textAttr, 0x4D);
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/mode-menu"));
}

struct Refusal {
  const char* adapter;
  char key;
  const char* message;
};

TEST_F(MenuTest, ModeMenuRefusesWhatTheAdapterCannotShow) {
  const Refusal cases[] = {
      {"svga-1mb", 'e', "Not enough video memory for mode 107H"},
      {"svga-no-103", 'c', "Mode 103H is not supported :-("},
      {"svga-768k", 'e', "Not enough video memory for mode 107H"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.adapter);
    on(c.adapter);
    // The b after the refused key is a mode that each of these adapters can show, so the menu can
    // end.
    mode(keyWords(std::string(1, c.key) + "b"));
    EXPECT_EQ(zx::mode, 0x101);
    // The refused letter confirmed, the refusal message, then b confirmed on the redrawn menu.
    ASSERT_EQ(pauses.size(), 3u);
    EXPECT_EQ(pauses[1].ms, 2000u);
    // The first message has 37 characters and gets 3 blanks, the second has 30 and gets 10.
    // Leftovers of a longer text would show here.
    EXPECT_EQ(pauses[1].message, c.message + n(40 - int(std::string(c.message).size()), ' '));
    EXPECT_EQ(pauses[1].blinkingLetter, c.key);  // still up with the message
    // Then the whole menu again: message line blank, the refused letter
    // back in the menu's colours, the new one blinking.
    EXPECT_EQ(pauses[2].rows, kModeMenu);
    EXPECT_EQ(pauses[2].blinkingLetter, 'b');
    EXPECT_EQ(host.beeps(), 0);
  }
}

TEST_F(MenuTest, ModeMenuAcceptsWhatTheAdapterCanShow) {
  // 1024 x 768 is 786432 bytes, 12 times 65536, so this pins the limit itself as still allowed.
  on("svga-768k");  // exactly the 12 blocks that 1024 x 768 needs
  mode(keyWords("d"));
  EXPECT_EQ(zx::mode, 0x105);
  ASSERT_EQ(pauses.size(), 1u);

  on("vga");  // no mode list at all: mode 13h needs none
  mode(keyWords("a"));
  EXPECT_EQ(zx::mode, 0x13);
  ASSERT_EQ(pauses.size(), 1u);
  EXPECT_EQ(pauses[0].message, n(40, ' '));
}

TEST_F(MenuTest, BothRefusalsOfOneChoiceShareTheMessageLine) {
  on("svga-1mb");
  zx::initvesa();
  // Takes 107h out of the mode list on an adapter that also lacks the memory for it, so one key
  // meets both refusals. The edit must fall between initvesa and the menu, which is why mode() is
  // not used here.
  for (auto& m : zx::modetable)
    if (m == 0x107) m = 0x100;
  host.setKeys({0x1265, 0x1E61});  // e, a
  zx::choosemode();
  // Letter e confirmed, the two messages one after the other, then letter a confirmed.
  ASSERT_EQ(pauses.size(), 4u);
  EXPECT_EQ(pauses[1].message, "Mode 107H is not supported :-(" + n(10, ' '));
  // The shorter text of the message before is fully replaced, not mixed with this one.
  EXPECT_EQ(pauses[2].message, "Not enough video memory for mode 107H" + n(3, ' '));
  EXPECT_EQ(pauses[3].blinkingLetter, 'a');
  EXPECT_EQ(zx::mode, 0x13);
}

TEST_F(MenuTest, PaletteMenuKeys) {
  const MenuKeys cases[] = {
      {keyWords("a"), 0, 0, 'a'},
      {keyWords("B"), 1, 0, 'b'},
      {keyWords("c"), 2, 0, 'c'},
      {keyWords("d"), 3, 0, 'd'},
      {keyWords("E"), 4, 0, 'e'},
      {keyWords("fF1\r`e"), 4, 10, 'e'},
      {{entrytest::kF7}, 0, 2, 'a'},
      {{0x4300}, 2, 2, 'c'},  // F9
  };
  for (const MenuKeys& c : cases) {
    SCOPED_TRACE(c.letter);
    pauses.clear();
    host.events.clear();
    // 0 is a real choice here, so the value to start from has to lie outside 0 to 4.
    zx::palflag = -1;
    host.setKeys(c.words);
    zx::choosepalette();
    EXPECT_EQ(zx::palflag, c.expected);
    EXPECT_EQ(host.beeps(), c.beeps);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].ms, 1000u);
    EXPECT_EQ(pauses[0].blinkingLetter, c.letter);
    EXPECT_EQ(pauses[0].blinkingCol, 20);
    EXPECT_EQ(pauses[0].blinkingRow, c.expected + 13);
  }
}

TEST_F(MenuTest, PaletteMenuScreenAlsoFromTheGraphicsScreen) {
  graphicsScreen();  // the help screens may leave mode 12h up
  host.setKeys({0x2E63});  // c
  zx::choosepalette();
  // Mode 3 is the 80 x 25 colour text mode, so the menu must leave graphics by itself.
  EXPECT_EQ(pc().vga().mode(), 3);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(pauses[0].rows[size_t(k)], kPaletteMenu[size_t(k)]) << "row " << k + 8;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const bool menu = row >= 8 && row <= 18 && col >= 12 && col <= 70;
      // 1Bh is colour 11 on background 1, and 9Eh is the blink bit with colour 14 on the same
      // background. Outside the menu the attribute is 0 here, unlike the 07h around the mode menu.
      const int expected = row == 15 && col == 20 ? 0x9E : menu ? 0x1B : 0x00;
      ASSERT_EQ(pc().textAttr(col - 1, row - 1), expected) << col << "," << row;
    }
  EXPECT_EQ(pc().cursorShape(), 0x2000);
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/palette-menu"));
}

TEST_F(MenuTest, EscOnEitherMenuQuits) {
  keys("f\x1b");
  // The menu does not return on Esc but ends the program, so it runs inside exitStatus, which
  // hands back the exit code.
  EXPECT_EQ(exitStatus([] {
              zx::initvesa();
              zx::choosemode();
            }),
            0);
  expectFarewellScreen();
  // Both beeps belong to the refused f; Esc itself is silent.
  EXPECT_EQ(host.beeps(), 2);

  on("svga");
  keys("\x1b");
  EXPECT_EQ(exitStatus([] { zx::choosepalette(); }), 0);
  expectFarewellScreen();
}

}  // namespace
