// The title screen: a double-line frame, a small three-colour picture of the
// default example (h = p = 0.739) at only 16 iterations, the title and the
// credits, then one key.
#include <cmath>
#include <cstring>

#include "platform/colors.h"
#include "platform/conio.h"
#include "display/modes.h"
#include "display/planar.h"
#include "engine/mapstep.h"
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

// Always the default example, whatever the parameter set holds: half is
// given as the constant 0.739 / 2, not computed.
void drawpicture() {
  const double deltax = 6.0 / 299, deltay = 4.5 / 231;
  const double h = 0.3695, p = 0.739;
  for (int i = 171; i <= 469; ++i)
    for (int j = 158; j <= 388; ++j) {
      double x = (i - 170) * deltax, y = (j - 154) * deltay;
      double size = 0;
      int n = 0;
      while (!(size > kEscape) && n < 16) {
        ++n;
        size = mapstep(x, y, p, h);
      }
      // j counts upwards, screen rows downwards.
      plot16(i, 479 - j, colourof(n, size));
    }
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
