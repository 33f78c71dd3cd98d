#include "cells.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>

#include "pc/cp437.h"
#include "pc/vga.h"

namespace zxtest {

namespace {

using Bits = std::array<uint8_t, 16>;

uint8_t glyphRow(pc::Machine& m, int code, int r, int height) {
  const uint16_t base = height == 8 ? pc::rom::kFont8 : pc::rom::kFont16;
  return m.peek(pc::rom::kSegment, uint16_t(base + code * height + r));
}

// Printable codes first, then the rest of the upper half, then the control
// codes' pictures.
int codeInOrder(int n) { return (n + 32) % 256; }

// The code whose glyph is bits, or -1.
int glyphOf(pc::Machine& m, const Bits& bits, int height) {
  for (int n = 0; n < 256; ++n) {
    const int code = codeInOrder(n);
    bool same = true;
    for (int r = 0; r < height && same; ++r) same = glyphRow(m, code, r, height) == bits[size_t(r)];
    if (same) return code;
  }
  return -1;
}

// The cell as glyph rows: pixels in fore set, in back clear (any other
// colour when back is kAnyBack); false when a pixel is neither.
bool cellBits(pc::Machine& m, int col, int row, int fore, int back, int height, Bits& out) {
  out = {};
  const int x0 = (col - 1) * 8, y0 = (row - 1) * height;
  for (int r = 0; r < height; ++r)
    for (int b = 0; b < 8; ++b) {
      const int v = m.vga().readPixel(x0 + b, y0 + r);
      if (v == fore && fore != back)
        out[size_t(r)] |= uint8_t(0x80 >> b);
      else if (back != kAnyBack && v != back)
        return false;
    }
  return true;
}

struct Cell {
  int code = -1;  // -1: no glyph
  int fore = -1;  // -1: none (a blank of one colour)
  int back = -1;
};

// A graphics cell of 8 x 16 pixels as a glyph in its colours.
Cell readCell(pc::Machine& m, int col, int row) {
  std::map<int, int> count;
  for (int r = 0; r < 16; ++r)
    for (int b = 0; b < 8; ++b) ++count[m.vga().readPixel((col - 1) * 8 + b, (row - 1) * 16 + r)];
  Cell c;
  if (count.size() == 1) {
    c.code = ' ';
    c.back = count.begin()->first;
    return c;
  }
  if (count.size() != 2) return c;
  auto a = count.begin(), b = std::next(a);
  if (b->second < a->second) std::swap(a, b);  // the rarer colour is tried as the ink first
  for (auto [fore, back] : {std::pair{a->first, b->first}, std::pair{b->first, a->first}}) {
    Bits bits;
    cellBits(m, col, row, fore, back, 16, bits);
    if (const int code = glyphOf(m, bits, 16); code >= 0) return Cell{code, fore, back};
  }
  return c;
}

char hexDigit(int v) { return v < 0 ? '-' : "0123456789ABCDEF"[v & 15]; }

}  // namespace

std::string textAt(pc::Machine& m, int col, int row, int len) {
  std::string s;
  for (int i = 0; i < len; ++i) s += char(m.textChar(col - 1 + i, row - 1));
  return s;
}

std::string readCells(pc::Machine& m, int col, int row, int len, int fore, int back,
                      int cellHeight) {
  std::string s;
  for (int k = 0; k < len; ++k) {
    Bits bits;
    const int code = cellBits(m, col + k, row, fore, back, cellHeight, bits)
                         ? glyphOf(m, bits, cellHeight)
                         : -1;
    s += code < 0 ? '?' : char(code);
  }
  return s;
}

::testing::AssertionResult drawnAt(pc::Machine& m, std::string_view text, int col, int row,
                                   int fore, int back) {
  for (size_t k = 0; k < text.size(); ++k) {
    const int code = uint8_t(text[k]);
    Bits bits;
    bool same = cellBits(m, col + int(k), row, fore, back, 16, bits);
    for (int r = 0; r < 16 && same; ++r) same = glyphRow(m, code, r, 16) == bits[size_t(r)];
    if (!same)
      return ::testing::AssertionFailure()
             << "cell (" << col + int(k) << ", " << row << ") is not 0x" << std::hex << code
             << std::dec << " in " << fore << " on " << back << "; the row reads \""
             << readCells(m, col, row, int(text.size()), fore, back) << "\"";
  }
  return ::testing::AssertionSuccess();
}

std::string screenDump(pc::Machine& m) {
  const pc::Vga& vga = m.vga();
  const bool text = vga.kind() == pc::VideoKind::Text;
  if (!text && vga.kind() != pc::VideoKind::Planar16) {
    ADD_FAILURE() << "no text dump of mode " << std::hex << vga.mode();
    return {};
  }
  const int cols = text ? 80 : vga.width() / 8, rows = text ? 25 : vga.height() / 16;
  char header[160];
  std::snprintf(header, sizeof header, "mode %Xh: %d x %d %s; each row: characters, foreground, background\n",
                unsigned(vga.mode()), cols, rows, text ? "text cells" : "cells of 8 x 16 pixels");
  std::string out = header;
  for (int row = 1; row <= rows; ++row) {
    std::string chars, fores, backs;
    for (int col = 1; col <= cols; ++col) {
      Cell c;
      if (text) {
        const uint8_t attr = m.textAttr(col - 1, row - 1);
        c = Cell{m.textChar(col - 1, row - 1), attr & 15, attr >> 4};
      } else {
        c = readCell(m, col, row);
      }
      chars += c.code < 0 ? "\xEF\xBF\xBD" : pc::cp437ToUtf8(uint8_t(c.code));
      fores += c.code < 0 ? '.' : hexDigit(c.fore);
      backs += c.code < 0 ? '.' : hexDigit(c.back);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%2d", row);
    out += std::string(number) + "|" + chars + "|\n  |" + fores + "|\n  |" + backs + "|\n";
  }
  return out;
}

}  // namespace zxtest
