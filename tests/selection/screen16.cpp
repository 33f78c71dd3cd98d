#include "tests/selection/screen16.h"

#include <array>

#include "params/params.h"
#include "display/modes.h"
#include "host/png.h"
#include "pc/screen.h"
#include "selection/user.h"

namespace seltest {

std::string cells(pc::Machine& m, int col, int row, int len, int fore, int back) {
  const auto& font = zxtest::romFonts().font16;
  std::string out;
  for (int k = 0; k < len; ++k) {
    const int x0 = (col - 1 + k) * 8, y0 = (row - 1) * 16;
    std::array<uint8_t, 16> bits{};
    bool twocolours = true;
    for (int r = 0; r < 16 && twocolours; ++r)
      for (int b = 0; b < 8; ++b) {
        const int c = m.vga().readPixel(x0 + b, y0 + r);
        if (c == fore && fore != back) bits[r] |= uint8_t(0x80 >> b);
        else if (c != back) twocolours = false;
      }
    char found = '?';
    if (twocolours) {
      // Printable codes first, so that a blank cell reads as a space.
      for (int n = 0; n < 256 && found == '?'; ++n) {
        const int code = (n + 32) % 256;
        bool same = true;
        for (int r = 0; r < 16 && same; ++r) same = font[code * 16 + r] == bits[r];
        if (same) found = char(code);
      }
    }
    out += found;
  }
  return out;
}

int countColor(pc::Machine& m, int left, int top, int right, int bottom, int c) {
  int n = 0;
  for (int j = top; j <= bottom; ++j)
    for (int i = left; i <= right; ++i) n += m.vga().readPixel(i, j) == c;
  return n;
}

std::string snap(pc::Machine& m, const std::string& path) {
  pc::RgbImage img;
  pc::renderScreen(m, {}, img);
  return host::writePng(path, img);
}

void SelectionTest::SetUp() {
  PcTest::SetUp();
  // What main and the parameter form leave for the selection screen.
  zx::h = zx::p = 0.739;
  zx::iterations = 256;
  zx::coloring = 2;
  zx::drawflag = 1;
}

void SelectionTest::restart() {
  host.keys.clear();
  host.events.clear();
  SetUp();
}

void SelectionTest::press(std::initializer_list<Key> script) {
  for (const Key& k : script) {
    if (k.text.empty()) host.keys.push_back(k.word);
    else host.type(k.text);
  }
}

void SelectionTest::selectionframe() {
  zx::setmode(0x12);
  zx::menubar();
  zx::drawgrid();
}

std::string SelectionTest::tones() const {
  std::string s;
  for (const auto& e : host.events) {
    if (e.what.rfind("sound ", 0) == 0) s += e.what.substr(6) + " ";
    else if (e.what == "nosound") s += "0 ";
  }
  return s;
}

}  // namespace seltest
