// SPDX-License-Identifier: MIT
#include "entry/form.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/beep.h"
#include "platform/conio.h"
#include "params/params.h"
#include "display/quit.h"
#include "display/pixels.h"
#include "entry/floatinput.h"
#include "platform/keys.h"
#include "platform/colors.h"

namespace zx {

namespace {

constexpr char kLight = char(176), kMedium = char(177), kDark = char(178);
constexpr char kTopLeft = char(201), kTopRight = char(187);
constexpr char kBottomLeft = char(200), kBottomRight = char(188);
constexpr char kDouble = char(205), kSide = char(186);
constexpr char kJoinLeft = char(199), kJoinRight = char(182), kSingle = char(196);

constexpr int kBlinkingYellow = kYellow + 128;

constexpr int kLabelColumn = 17, kFieldColumn = 29, kFieldLength = 15;

// Runs of one character, left to right.
std::string runs(std::initializer_list<std::pair<int, char>> parts) {
  std::string s;
  for (auto [count, c] : parts) s.append(size_t(count), c);
  return s;
}

void putat(int col, int row, const std::string& text) {
  gotoxy(col, row);
  cprintf("%s", text.c_str());
}

void buildscreen() {
  clsb(kBlack);
  _setcursortype(0);

  // Backdrop: a shade gradient, light at the edges and dark in the middle;
  // columns 1 and 80 stay black.
  textcolor(kLightBlue);
  textbackground(kBlack);
  const std::string backdrop =
      runs({{15, kLight}, {16, kMedium}, {16, kDark}, {16, kMedium}, {15, kLight}});
  for (int row = 1; row <= 25; ++row) putat(2, row, backdrop);

  // The box's shadow: the backdrop's own gradient in a darker colour.
  textcolor(kBlue);
  for (int row = 6; row <= 21; ++row) putat(69, row, runs({{2, kLight}}));
  putat(15, 22, runs({{2, kLight}, {16, kMedium}, {16, kDark}, {16, kMedium}, {6, kLight}}));

  textcolor(kRed);
  textbackground(kCyan);
  putat(13, 5, runs({{1, ' '}, {1, kTopLeft}, {52, kDouble}, {1, kTopRight}, {1, ' '}}));
  for (int row = 6; row <= 20; ++row) putat(13, row, runs({{1, ' '}, {1, kSide}, {52, ' '}, {1, kSide}, {1, ' '}}));
  putat(13, 21, runs({{1, ' '}, {1, kBottomLeft}, {52, kDouble}, {1, kBottomRight}, {1, ' '}}));
  putat(13, 16, runs({{1, ' '}, {1, kJoinLeft}, {52, kSingle}, {1, kJoinRight}, {1, ' '}}));

  putat(kLabelColumn, 17, "p = h: Heun's method       p = 0: Euler's method.");
  putat(kLabelColumn, 18, "Press ENTER when image is done for color cycling.");
  putat(kLabelColumn, 19, "Press TAB with or without cycling for  GIF  save.");
  putat(kLabelColumn, 20, "Press any other key to clear screen.");
}

// One field: its label, the editor with the fixed default, and the range
// applied at once so that every later field sees a sane value.
double field(int row, const char* label, double deflt) {
  putat(kLabelColumn, row, label);
  return floatinput(kFieldColumn, row, kFieldLength, deflt);
}

void enterfields() {
  textcolor(kBlue);
  xcorner = clampxcorner(field(6, "xcorner ==>", defaults::kXcorner));
  xside = clampxside(field(7, "xside ====>", defaults::kXside));
  ycorner = clampycorner(field(8, "ycorner ==>", defaults::kYcorner));
  yside = clampyside(field(9, "yside ====>", defaults::kYside));
  h = clampstep(field(10, "h ========>", defaults::kH));
  p = clampstep(field(11, "p ========>", defaults::kP));
  iter = field(12, "iter. ====>", defaults::kIter);  // kept as typed
  iterations = iterationsfrom(iter);
}

// Lower case for the letters of a prompt's choices.
int lowered(int key) { return key >= 'A' && key <= 'Z' ? key + 0x20 : key; }

void choosecoloring() {
  putat(kLabelColumn, 13, "Coloring:   a: Z-mag (automatic)");
  putat(kLabelColumn, 14, "            b: Invariant Circle (choose your own)");
  int key;
  for (;;) {
    key = lowered(getch());
    if (key == kEsc) quitprogram();
    if (key == 'a' || key == 'b') break;
    beeptwice();
  }
  coloring = key == 'a' ? 1 : 2;
  textcolor(kBlinkingYellow);
  gotoxy(kFieldColumn, key == 'a' ? 13 : 14);
  cprintf("%c", key);
}

}  // namespace

void inputscreen() {
  buildscreen();
  for (;;) {
    enterfields();
    choosecoloring();
    textcolor(kBlue);
    putat(kLabelColumn, 15, "a: Accept entries  b: Start over  c: Quit program");
    int key;
    for (;;) {
      key = lowered(getch());
      if (key == 'a' || key == 'b' || key == 'c') break;
      beeptwice();
    }
    if (key == 'a') return;
    if (key == 'c') quitprogram();
    // Start over: the fields draw on the text console again whatever was
    // chosen, and the entry rows are cleared up to the box's inside edge.
    coloring = 1;
    for (int row = 6; row <= 15; ++row) putat(kLabelColumn, row, std::string(50, ' '));
  }
}

}  // namespace zx
