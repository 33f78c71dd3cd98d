// SPDX-License-Identifier: MIT
#include "cells.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>

#include "pc/cp437.h"
#include "pc/vga.h"
#include "pcfixture.h"

namespace zxtest {

namespace {

using Bits = std::array<uint8_t, 16>;

// A screen to read: its size and the colour of each pixel (an index of the
// adapter, or RGB of a screenshot).
struct Pixels {
  int width, height;
  // The function refers to the machine or image it was made from, which must outlive it.
  std::function<uint32_t(int x, int y)> at;
};

Pixels pixelsOf(pc::Machine& m) {
  return {m.vga().width(), m.vga().height(), [&m](int x, int y) { return uint32_t(m.vga().readPixel(x, y)); }};
}

// An unreadable image gets size 0 x 0, so inside() refuses each cell and rgb is never indexed.
Pixels pixelsOf(const PngImage& p) {
  return {p.ok ? p.width : 0, p.ok ? p.height : 0,
          [&p](int x, int y) { return p.rgb[size_t(y) * size_t(p.width) + size_t(x)]; }};
}

// Glyphs lie one after another, height bytes each: code 65 in the 16-row font starts at byte 1040.
// A height other than 8 selects that font.
const uint8_t* glyph(int code, int height) {
  const pc::RomFonts& f = romFonts();
  return (height == 8 ? f.font8.data() : f.font16.data()) + size_t(code) * size_t(height);
}

// The code whose glyph is bits, or -1: printable codes first, then the
// rest of the upper half, then the control codes' pictures.
int glyphOf(const Bits& bits, int height) {
  for (int n = 0; n < 256; ++n) {
    // n = 0 tries code 32, and n = 224 wraps round to code 0, so where both share a bitmap the
    // space wins.
    const int code = (n + 32) % 256;
    const uint8_t* g = glyph(code, height);
    bool same = true;
    for (int r = 0; r < height && same; ++r) same = g[r] == bits[size_t(r)];
    if (same) return code;
  }
  return -1;
}

bool inside(const Pixels& px, int col, int row, int height) {
  // The cell's far edge may touch the screen's edge: with 640 pixels, column 80 is the last that
  // fits.
  return col >= 1 && row >= 1 && col * 8 <= px.width && row * height <= px.height;
}

// The cell as glyph rows: pixels in fore set, in back clear (any other
// colour when back is kAnyBack); false when a pixel is neither.
bool cellBits(const Pixels& px, int col, int row, int64_t fore, int64_t back, int height, Bits& out) {
  // Colours are passed as int64_t so that kAnyBack (-1) cannot equal a 32-bit pixel value. The
  // leftmost pixel becomes bit 7, as in the ROM fonts. When fore equals back no bit is set, so a
  // solid cell of that colour comes out blank.
  out = {};
  if (!inside(px, col, row, height)) return false;
  const int x0 = (col - 1) * 8, y0 = (row - 1) * height;
  for (int r = 0; r < height; ++r)
    for (int b = 0; b < 8; ++b) {
      const uint32_t v = px.at(x0 + b, y0 + r);
      if (v == fore && fore != back)
        out[size_t(r)] |= uint8_t(0x80 >> b);
      else if (back != kAnyBack && v != back)
        return false;
    }
  return true;
}

struct Cell {
  int code = -1;     // -1: no glyph
  int64_t fore = -1;  // -1: none (a blank of one colour)
  int64_t back = -1;
};

// A cell as a glyph in whichever two colours it has.
Cell readCell(const Pixels& px, int col, int row, int height) {
  Cell c;
  if (!inside(px, col, row, height)) return c;
  // Counting the colours decides the case: one is a blank, two may be a glyph, and more cannot be
  // one.
  std::map<uint32_t, int> count;
  for (int r = 0; r < height; ++r)
    for (int b = 0; b < 8; ++b) ++count[px.at((col - 1) * 8 + b, (row - 1) * height + r)];
  if (count.size() == 1) {
    c.code = ' ';
    c.back = count.begin()->first;
    return c;
  }
  if (count.size() != 2) return c;
  // On equal counts the lower colour value stays first, because the map is sorted by colour.
  auto a = count.begin(), b = std::next(a);
  if (b->second < a->second) std::swap(a, b);  // the rarer colour is tried as the ink first
  for (auto [fore, back] : {std::pair{a->first, b->first}, std::pair{b->first, a->first}}) {
    Bits bits;
    // The result needs no check: the cell is inside the screen and holds just these two colours.
    cellBits(px, col, row, fore, back, height, bits);
    if (const int code = glyphOf(bits, height); code >= 0) return Cell{code, fore, back};
  }
  return c;
}

char hexDigit(int64_t v) { return v < 0 ? '-' : "0123456789ABCDEF"[v & 15]; }

}  // namespace

std::string textAt(pc::Machine& m, int col, int row, int len) {
  std::string s;
  // textChar counts from 0, the callers from 1.
  for (int i = 0; i < len; ++i) s += char(m.textChar(col - 1 + i, row - 1));
  return s;
}

std::string readCells(pc::Machine& m, int col, int row, int len, int fore, int back,
                      int cellHeight) {
  const Pixels px = pixelsOf(m);
  std::string s;
  for (int k = 0; k < len; ++k) {
    Bits bits;
    // A cell off the screen or with a pixel in a third colour also gives '?', which looks the same
    // as a real question mark.
    const int code = cellBits(px, col + k, row, fore, back, cellHeight, bits) ? glyphOf(bits, cellHeight) : -1;
    s += code < 0 ? '?' : char(code);
  }
  return s;
}

std::string readCells(const PngImage& shot, int col, int row, int len, int cellHeight) {
  const Pixels px = pixelsOf(shot);
  std::string s;
  for (int k = 0; k < len; ++k) {
    const int code = readCell(px, col + k, row, cellHeight).code;
    s += code < 0 ? '?' : char(code);
  }
  return s;
}

::testing::AssertionResult drawnAt(pc::Machine& m, std::string_view text, int col, int row,
                                   int fore, int back) {
  const Pixels px = pixelsOf(m);
  for (size_t k = 0; k < text.size(); ++k) {
    // Without the cast a character above 127 could be a negative index where char is signed; 0xDB
    // must select glyph 219.
    const uint8_t* g = glyph(uint8_t(text[k]), 16);
    Bits bits;
    bool same = cellBits(px, col + int(k), row, fore, back, 16, bits);
    // Bitmaps are compared rather than codes from glyphOf, since a code that shares its bitmap
    // with another would come back as whichever is tried first.
    for (int r = 0; r < 16 && same; ++r) same = g[r] == bits[size_t(r)];
    if (!same)
      return ::testing::AssertionFailure()
             << "cell (" << col + int(k) << ", " << row << ") is not 0x" << std::hex
             << unsigned(uint8_t(text[k])) << std::dec << " in " << fore << " on " << back
             << "; the row reads \"" << readCells(m, col, row, int(text.size()), fore, back) << "\"";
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
  const Pixels px = pixelsOf(m);
  // A 640 x 480 screen gives 80 columns and 30 rows; a rest of less than 16 lines is left out.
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
        // The low half of the attribute is the foreground: 0x1F gives F on 1.
        c = Cell{m.textChar(col - 1, row - 1), attr & 15, attr >> 4};
      } else {
        c = readCell(px, col, row, 16);
      }
      // Each cell adds one character to each of the three lines, so they stay aligned.
      chars += c.code < 0 ? "\xEF\xBF\xBD" : pc::cp437ToUtf8(uint8_t(c.code));
      fores += c.code < 0 ? '.' : hexDigit(c.fore);
      backs += c.code < 0 ? '.' : hexDigit(c.back);
    }
    char number[16];
    // The number is padded to two places to match the two blanks before the colour lines.
    std::snprintf(number, sizeof number, "%2d", row);
    out += std::string(number) + "|" + chars + "|\n  |" + fores + "|\n  |" + backs + "|\n";
  }
  return out;
}

}  // namespace zxtest
