#include <cstdint>
#include <filesystem>

#include "params/params.h"
#include "cells.h"
#include "host/png.h"
#include "pc/machine.h"
#include "pc/screen.h"

namespace zxtest {

void ScreenTest::SetUp() {
  PcTest::SetUp();
}

namespace {

uint8_t glyphrow(pc::Machine& m, uint8_t c, int r) {
  return m.peek(pc::rom::kSegment, uint16_t(pc::rom::kFont16 + c * 16 + r));
}

// The cell as 16 glyph bytes, or false when a pixel is neither colour.
bool cellbits(pc::Machine& m, int col, int row, int fore, int back, uint8_t out[16]) {
  const int x0 = (col - 1) * 8, y0 = (row - 1) * 16;
  for (int r = 0; r < 16; ++r) {
    uint8_t bits = 0;
    for (int b = 0; b < 8; ++b) {
      const int v = m.vga().readPixel(x0 + b, y0 + r);
      if (v == fore && fore != back)
        bits |= uint8_t(0x80 >> b);
      else if (v != back)
        return false;
    }
    out[r] = bits;
  }
  return true;
}

bool matches(pc::Machine& m, const uint8_t bits[16], uint8_t c) {
  for (int r = 0; r < 16; ++r)
    if (glyphrow(m, c, r) != bits[r]) return false;
  return true;
}

}  // namespace

::testing::AssertionResult drawnAt(pc::Machine& m, std::string_view text, int col, int row,
                                   int fore, int back) {
  for (size_t k = 0; k < text.size(); ++k) {
    const int x = col + int(k);
    uint8_t bits[16];
    if (!cellbits(m, x, row, fore, back, bits) || !matches(m, bits, uint8_t(text[k])))
      return ::testing::AssertionFailure()
             << "cell (" << x << ", " << row << ") is not 0x" << std::hex
             << unsigned(uint8_t(text[k])) << std::dec << " in " << fore << " on " << back
             << "; the row reads \"" << readCells(m, col, row, int(text.size()), fore, back)
             << "\"";
  }
  return ::testing::AssertionSuccess();
}

std::string readCells(pc::Machine& m, int col, int row, int len, int fore, int back) {
  std::string s;
  for (int k = 0; k < len; ++k) {
    uint8_t bits[16];
    int found = -1;
    if (cellbits(m, col + k, row, fore, back, bits)) {
      for (int c = 32; c < 127 && found < 0; ++c)
        if (matches(m, bits, uint8_t(c))) found = c;
      for (int c = 0; c < 256 && found < 0; ++c)
        if (matches(m, bits, uint8_t(c))) found = c;
    }
    s += found < 0 ? '?' : char(found);
  }
  return s;
}

std::string snap(pc::Machine& m, const std::string& name) {
  pc::RgbImage img;
  pc::renderScreen(m, {}, img);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zorpinex-" + name + ".png")).string();
  const std::string err = host::writePng(path, img);
  EXPECT_EQ(err, "") << path;
  return path;
}

}  // namespace zxtest
