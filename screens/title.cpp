// SPDX-License-Identifier: MIT
// The title screen: a double-line frame, a small three-colour picture of the
// default example (h = p = 0.739) at only 16 iterations, the title and the
// credits, then one key.
#include <cmath>
#include <cstring>

#include "platform/colors.h"
#include "platform/conio.h"
#include "display/modes.h"
#include "display/planar.h"
#include "zorpinex/mapstep.h"
#include "screens/title.h"

namespace zx {

namespace {

// Code page 437 double-line box characters.
constexpr char kTopLeft = char(0xC9), kTopRight = char(0xBB);
constexpr char kBottomLeft = char(0xC8), kBottomRight = char(0xBC);
constexpr char kHorizontal = char(0xCD), kVertical = char(0xBA);

constexpr int kFrameColumn = 21, kFrameTop = 6, kFrameBottom = 21, kFrameWidth = 40;

void frameline(char left, char fill, char right, int row) {
  char line[kFrameWidth + 1];
  line[0] = left;
  std::memset(line + 1, fill, kFrameWidth - 2);
  line[kFrameWidth - 1] = right;
  line[kFrameWidth] = '\0';
  drawtext16(line, kFrameColumn, row, 9, 0);
}

void drawframe() {
  frameline(kTopLeft, kHorizontal, kTopRight, kFrameTop);
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row)
    frameline(kVertical, ' ', kVertical, row);
  frameline(kBottomLeft, kHorizontal, kBottomRight, kFrameBottom);
}

// A pixel that lasted the 16 steps, or escaped on the last of them, is
// coloured by the parity of 4 * size. An escaped size can be far beyond any
// int, so the parity is taken on the double itself, where it is exact.
int colourof(int n, double size) {
  if (n < 16) return 3;
  return std::fmod(std::floor(4.0 * size), 2.0) == 0.0 ? 1 : 9;
}

// Two orbits in one vector: every processor the program runs on steps
// them with one instruction per operation, each lane rounded as alone.
typedef double Pair __attribute__((vector_size(16)));
typedef long long PairMask __attribute__((vector_size(16)));

// Always the default example, whatever the parameter set holds: half is
// given as the constant 0.739 / 2, not computed. Sixteen steps of one orbit
// are one long chain of dependent arithmetic, so a column's orbits step
// side by side, two to a vector, and a pair stops once both have escaped.
// Each orbit keeps the count and size of the step where it escaped, which
// is where it would have stopped alone; a step its partner still needs
// goes on from there, may overflow, and is never looked at. The colours
// are those of one orbit after another. The picture is then drawn a row
// at a time, one write per colour in each byte.
void drawpicture() {
  const double deltax = 6.0 / 299, deltay = 4.5 / 231;
  const double h = 0.3695, p = 0.739;
  constexpr int kBottom = 158, kTop = 388, kRows = kTop - kBottom + 1;
  constexpr int kPairs = (kRows + 1) / 2;
  Pair x[kPairs], y[kPairs], size[kPairs];
  PairMask n[kPairs];
  const Pair escape = {kEscape, kEscape};
  constexpr int kLeft = 171, kRight = 469, kColumns = kRight - kLeft + 1;
  static unsigned char picture[kRows][kColumns];
  for (int i = kLeft; i <= kRight; ++i) {
    for (int k = 0; k < kPairs; ++k) {
      const double x0 = (i - 170) * deltax;
      x[k] = Pair{x0, x0};
      y[k] = Pair{(kBottom + 2 * k - 154) * deltay, (kBottom + 2 * k + 1 - 154) * deltay};
      size[k] = Pair{0, 0};
      n[k] = PairMask{0, 0};
    }
    for (int step = 0; step < 16; ++step)
      for (int k = 0; k < kPairs; ++k) {
        const PairMask going = ~(size[k] > escape);  // all ones in a lane still going
        if (!(going[0] | going[1])) continue;
        const Pair s = mapstep(x[k], y[k], p, h);
        size[k] = (Pair)(((PairMask)s & going) | ((PairMask)size[k] & ~going));
        n[k] -= going;
      }
    for (int r = 0; r < kRows; ++r)
      picture[r][i - kLeft] = (unsigned char)colourof(int(n[r / 2][r % 2]), size[r / 2][r % 2]);
  }
  // j counts upwards, screen rows downwards.
  for (int r = 0; r < kRows; ++r) plotspan16(kLeft, 479 - (kBottom + r), picture[r], kColumns);
}

}  // namespace

void intro() {
  setmode(0x12);
  drawframe();
  delay(500);
  drawpicture();
  delay(500);
  // Each line centred on the 80 columns.
  drawtext16("KESTRAL-DUNBOR  FRACTALS", 29, 2, kLightBlue, kBlack);
  drawtext16("by its maintainers", 32, 4, kLightBlue, kBlack);
  drawtext16("made in 2026 to study orbits of maps", 23, 23, kLightBlue, kBlack);
  (void)getch();
}

}  // namespace zx
