// SPDX-License-Identifier: MIT
#include "screens/menus.h"

#include <iterator>
#include <string>

#include "platform/beep.h"
#include "platform/conio.h"
#include "params/params.h"
#include "display/quit.h"
#include "display/modes.h"
#include "display/pixels.h"
#include "platform/keys.h"

namespace zx {

namespace {

constexpr int kMenuColumn = 12;   // first character of every menu line
constexpr int kLetterColumn = 20; // an option's letter, and the message line
constexpr int kMessageRow = 19;
constexpr int kContentWidth = 55;
constexpr int kBlinkingYellow = 142;
constexpr unsigned kConfirmMs = 1000, kRefusalMs = 2000;

// Code page 437 frame pieces.
constexpr char kH2 = char(0xCD), kH1 = char(0xC4), kV2 = char(0xBA);

std::string topborder() {
  return std::string(" ") + char(0xC9) + std::string(26, kH2) + char(0xB5) + char(0x9D) + char(0xC6) +
         std::string(26, kH2) + char(0xBB) + " ";
}
std::string singleseparator() {
  return std::string(" ") + char(0xC7) + std::string(kContentWidth, kH1) + char(0xB6) + " ";
}
std::string doubleseparator() {
  return std::string(" ") + char(0xCC) + std::string(kContentWidth, kH2) + char(0xB9) + " ";
}
std::string bottomborder() {
  return std::string(" ") + char(0xC8) + std::string(kContentWidth, kH2) + char(0xBC) + " ";
}
std::string content(const char* text) {
  std::string s(text);
  s.resize(kContentWidth, ' ');
  return std::string(" ") + kV2 + s + kV2 + " ";
}

const char* const kTitle = "             KESTRAL-DUNBOR FRACTAL PROGRAM            ";

void drawmenu(int firstrow, const std::string* lines, int count) {
  for (int k = 0; k < count; ++k) {
    gotoxy(kMenuColumn, firstrow + k);
    cprintf("%s", lines[k].c_str());
  }
}

// A letter key of a menu: upper case counts as lower case, and Esc ends the
// program. An extended key arrives as 0 and then its scan code, each read
// as a key of its own.
int menukey() {
  int key = getch();
  if (key >= 'A' && key <= 'E') key += 0x20;
  if (key == kEsc) quitprogram();
  return key;
}

void confirm(int key, int row, int color) {
  textcolor(kBlinkingYellow);
  gotoxy(kLetterColumn, row);
  cprintf("%c", key);
  textcolor(color);
  delay(kConfirmMs);
}

bool listed(int wanted) {
  for (int k = 0; k < kModeTableSize && modetable[k] != 0xFFFF; ++k)
    if (modetable[k] == wanted) return true;
  return false;
}

}  // namespace

void choosemode() {
  constexpr int kColor = 13, kBackground = 4;
  const std::string lines[] = {
      topborder(),
      content(kTitle),
      singleseparator(),
      content("      SELECT GRAPHICS MODE  (ESC TO QUIT PROGRAM):     "),
      doubleseparator(),
      content("      a: VGA        13H ( 320 x  200 x 256)            "),
      content("      b: SVGA VESA 101H ( 640 x  480 x 256)            "),
      content("      c: SVGA VESA 103H ( 800 x  600 x 256)            "),
      content("      d: SVGA VESA 105H (1024 x  768 x 256)            "),
      content("      e: SVGA VESA 107H (1280 x 1024 x 256)            "),
      singleseparator(),
      content(""),
      bottomborder(),
  };

  setmode(3);
  _setcursortype(0);
  textcolor(kColor);
  textbackground(kBackground);
  for (;;) {
    drawmenu(8, lines, int(std::size(lines)));
    bool error = false;
    int key, candidate;
    for (;;) {
      key = menukey();
      candidate = key - 0x60;
      if (candidate >= 1 && candidate <= 5) break;
      beeptwice();
    }
    confirm(key, candidate + 12, kColor);
    mode = kModeSizes[candidate - 1].number;

    // A refused choice shows its message for a while; both refusals of the
    // same choice share the message line, the second over the first.
    if (mode > 0x13) {
      if (!listed(mode)) {
        gotoxy(kLetterColumn, kMessageRow);
        cprintf("Mode %XH is not supported :-(", mode);
        delay(kRefusalMs);
        error = true;
      }
      // The picture must fit in video memory: 12 blocks of 64 KB hold
      // 1024 x 768, 20 blocks hold 1280 x 1024.
      if ((mode == 0x105 && memoryblocks < 12) || (mode == 0x107 && memoryblocks < 20)) {
        gotoxy(kLetterColumn, kMessageRow);
        cprintf("Not enough video memory for mode %XH", mode);
        delay(kRefusalMs);
        error = true;
      }
    }
    if (!error) return;
  }
}

void choosepalette() {
  constexpr int kColor = 11, kBackground = 1;
  const std::string lines[] = {
      topborder(),
      content(kTitle),
      singleseparator(),
      content("         SELECT PALETTE  (ESC TO QUIT PROGRAM):        "),
      doubleseparator(),
      content("      a: Multicolor gradient                           "),
      content("      b: Red/Green/Blue gradient                       "),
      content("      c: Multicolor gradient, variation                "),
      content("      d: Fractint volcano.map                          "),
      content("      e: Fractint neon.map                             "),
      bottomborder(),
  };

  // Text mode even when the mode menu was skipped and the help screens
  // left the graphics screen up.
  setmode(3);
  clsb(0);
  _setcursortype(0);
  textcolor(kColor);
  textbackground(kBackground);
  drawmenu(8, lines, int(std::size(lines)));
  int key, candidate;
  for (;;) {
    key = menukey();
    candidate = key - 0x61;
    if (candidate >= 0 && candidate <= 4) break;
    beeptwice();
  }
  palflag = candidate;
  confirm(key, palflag + 13, kColor);
}

}  // namespace zx
