// SPDX-License-Identifier: MIT
// The title screen: frame, picture, texts, pauses and the one key.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "params/params.h"
#include "tests/support/pcfixture.h"
#include "pc/machine.h"
#include "screens/title.h"

namespace {

using zxtest::drawnAt;

// The title picture's rule, written out from the predator-prey step
// P + (h/2) [F(P) + F(P + p F(P))] with F = (x - xy, -y + xy).
struct Orbit {
  int n;
  double size;
};

Orbit titleOrbit(int i, int j) {
  const double h2 = 0.3695, p = 0.739;
  double x = (i - 170) * (6.0 / 299), y = (j - 154) * (4.5 / 231);
  double size = 0;
  int n = 0;
  while (size <= 256.0 && n < 16) {
    const double f = x - x * y, g = -y + x * y;
    const double xi = x + p * f, yi = y + p * g;
    const double fi = xi - xi * yi, gi = -yi + xi * yi;
    x = x + (fi + f) * h2;
    y = y + (gi + g) * h2;
    size = x * x + y * y;
    ++n;
  }
  return {n, size};
}

int expectedColour(const Orbit& o) {
  if (o.n < 16) return 3;
  return std::fmod(std::floor(4 * o.size), 2.0) == 0 ? 1 : 9;
}

// Screen position of picture pixel (i, j).
int screenRow(int j) { return 479 - j; }

class Title : public zxtest::PcTest {
 protected:
  void run() {
    host.setKeys({0x2D78});
    zx::intro();
  }
};

// Every pixel of the frame's cells outside the picture is the frame's glyph
// pixel in light blue or black; the picture is drawn over the rest (the
// lower scan lines of row 6, the upper two of row 21).
TEST_F(Title, FrameIsDoubleLineBoxFortyWideFromColumnTwentyOne) {
  run();
  auto frameChar = [](int k, int row) -> uint8_t {
    const bool first = k == 0, last = k == 39;
    if (row == 6) return first ? 0xC9 : last ? 0xBB : 0xCD;
    if (row == 21) return first ? 0xC8 : last ? 0xBC : 0xCD;
    return first || last ? 0xBA : ' ';
  };
  int framePixels = 0;
  for (int row = 6; row <= 21; ++row)
    for (int k = 0; k < 40; ++k)
      for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b) {
          const int x = (20 + k) * 8 + b, y = (row - 1) * 16 + r;
          if (x >= 171 && x <= 469 && y >= 91 && y <= 321) continue;
          const uint8_t g =
              pc().peek(pc::rom::kSegment, uint16_t(pc::rom::kFont16 + frameChar(k, row) * 16 + r));
          const int ink = (g & (0x80 >> b)) ? 9 : 0;
          framePixels += ink != 0;
          ASSERT_EQ(pc().vga().readPixel(x, y), ink) << "pixel " << x << ", " << y;
        }
  EXPECT_GT(framePixels, 0);
  // Nothing outside the frame but the texts.
  for (int y = 80; y < 336; ++y) {
    EXPECT_EQ(pc().vga().readPixel(159, y), 0);
    EXPECT_EQ(pc().vga().readPixel(480, y), 0);
  }
}

TEST_F(Title, TitleAndCreditsAreCentredInLightBlue) {
  run();
  EXPECT_TRUE(drawnAt(pc(), "KESTRAL-DUNBOR  FRACTALS", 29, 2, 9, 0));
  // The credit lines sit at fixed places, centred, with no '?' (no cell
  // that is not a glyph in light blue).
  struct Credit {
    int col, row, len;
  } credits[] = {{32, 4, 18}, {23, 23, 36}};
  for (const Credit& c : credits) {
    const std::string line = zxtest::readCells(pc(), c.col, c.row, c.len, 9, 0);
    EXPECT_EQ(line.find('?'), std::string::npos) << line;
    EXPECT_NE(line.front(), ' ') << line;
    EXPECT_NE(line.back(), ' ') << line;
    EXPECT_EQ(zxtest::readCells(pc(), 1, c.row, 80, 9, 0),
              std::string(c.col - 1, ' ') + line + std::string(81 - c.col - c.len, ' '));
  }
}

// Pixels chosen by searching the picture with the rule above, one of each
// kind; the parameter set is set to another example to show it is not used.
TEST_F(Title, PicturePixelsFollowTheEscapeAndParityRule) {
  zx::h = 0.25;
  zx::p = 0.5;
  run();
  struct Kind {
    const char* what;
    std::function<bool(const Orbit&)> is;
    int colour;
  };
  // Away from the edges of the rule, so that the last bit of the arithmetic
  // cannot move a chosen pixel to a neighbouring colour.
  auto parityClear = [](const Orbit& o) {
    const double frac = 4 * o.size - std::floor(4 * o.size);
    return frac > 0.05 && frac < 0.95;
  };
  const std::vector<Kind> kinds = {
      {"escapes early", [](const Orbit& o) { return o.n < 16 && o.size > 300; }, 3},
      {"escapes on the 16th step, even",
       [&](const Orbit& o) {
         return o.n == 16 && o.size > 300 && parityClear(o) && expectedColour(o) == 1;
       },
       1},
      {"escapes on the 16th step, odd",
       [&](const Orbit& o) {
         return o.n == 16 && o.size > 300 && parityClear(o) && expectedColour(o) == 9;
       },
       9},
      {"stays, even",
       [&](const Orbit& o) { return o.size < 250 && parityClear(o) && expectedColour(o) == 1; }, 1},
      {"stays, odd",
       [&](const Orbit& o) { return o.size < 250 && parityClear(o) && expectedColour(o) == 9; }, 9},
  };
  for (const Kind& k : kinds) {
    int found = 0;
    for (int i = 171; i <= 469 && found < 3; i += 7)
      for (int j = 158; j <= 388 && found < 3; ++j) {
        const Orbit o = titleOrbit(i, j);
        if (!k.is(o)) continue;
        ++found;
        EXPECT_EQ(pc().vga().readPixel(i, screenRow(j)), k.colour)
            << k.what << ": pixel (" << i << ", " << j << "), n " << o.n << ", size " << o.size;
      }
    EXPECT_EQ(found, 3) << k.what;
  }
}

// The largest escaped size in the picture, so the parity of a value of
// hundreds of millions is tested too.
TEST_F(Title, ParityOfTheLargestEscapedSize) {
  run();
  int bi = 0, bj = 0;
  double best = 0;
  for (int i = 171; i <= 469; ++i)
    for (int j = 158; j <= 388; ++j) {
      const Orbit o = titleOrbit(i, j);
      if (o.n == 16 && o.size > best) best = o.size, bi = i, bj = j;
    }
  ASSERT_GT(best, 1e7);
  EXPECT_EQ(pc().vga().readPixel(bi, screenRow(bj)), expectedColour(titleOrbit(bi, bj)));
}

// The picture's corners; that nothing spills beyond them the frame test shows.
TEST_F(Title, PictureCornersAreAt171And469By91And321) {
  run();
  struct Corner {
    int x, y, i, j;
  } corners[] = {
      {171, 321, 171, 158}, {469, 321, 469, 158}, {171, 91, 171, 388}, {469, 91, 469, 388}};
  for (const Corner& c : corners)
    EXPECT_EQ(pc().vga().readPixel(c.x, c.y), expectedColour(titleOrbit(c.i, c.j)))
        << c.x << ", " << c.y;
}

// What the screen shows at each pause: the frame alone, then the frame and
// the picture, and the texts only after the second pause.
TEST_F(Title, FrameThenHalfSecondThenPictureThenHalfSecondThenTexts) {
  host.setKeys({0x011B});
  std::vector<unsigned> pauses;
  std::vector<std::string> seen;
  host.onDelay = [&](unsigned ms) {
    pauses.push_back(ms);
    std::string s;
    s += drawnAt(pc(), "\xC8", 21, 21, 9, 0) ? "frame " : "";
    s += pc().vga().readPixel(300, 200) == expectedColour(titleOrbit(300, 279)) &&
                 pc().vga().readPixel(469, 91) != 0
             ? "picture "
             : "";
    bool blank = true;
    for (int x = 168; x < 471 && blank; ++x)
      for (int y = 97; y < 322 && blank; ++y) blank = pc().vga().readPixel(x, y) == 0;
    s += blank ? "blank " : "";
    s += drawnAt(pc(), "K", 29, 2, 9, 0) ? "title" : "";
    seen.push_back(s);
  };
  zx::intro();
  EXPECT_EQ(pauses, (std::vector<unsigned>{500, 500}));
  EXPECT_EQ(seen, (std::vector<std::string>{"frame blank ", "frame picture "}));
  EXPECT_TRUE(drawnAt(pc(), "KESTRAL-DUNBOR  FRACTALS", 29, 2, 9, 0));
  host.onDelay = nullptr;
}

TEST_F(Title, AnyOneKeyEndsItAndOnlyOneIsTaken) {
  // F1 last: getch keeps its scan code for the next read.
  for (uint16_t key : {uint16_t(0x011B), uint16_t(0x1C0D), uint16_t(0x2D78), uint16_t(0x3B00)}) {
    host.setKeys({key, 0x1C0D});
    zx::intro();
    EXPECT_EQ(host.keysLeft(), 1u) << std::hex << key;
  }
}

TEST_F(Title, ScreenMatchesTheGolden) {
  run();
  EXPECT_TRUE(zxtest::matchesGolden(pc(), "screens/title"));
}

}  // namespace
