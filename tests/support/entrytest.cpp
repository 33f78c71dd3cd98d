#include "entrytest.h"

#include <filesystem>

#include "params/params.h"
#include "display/modes.h"
#include "host/png.h"
#include "pc/keymap.h"
#include "pc/screen.h"

namespace entrytest {

std::vector<uint16_t> keyWords(const std::string& text) {
  std::vector<uint16_t> words;
  for (char c : text) {
    switch (c) {
      case '\r': words.push_back(kEnter); break;
      case '\x1b': words.push_back(kEsc); break;
      case '\b': words.push_back(kBackspace); break;
      default: {
        auto w = pc::asciiKeyWord(c);
        if (!w) ADD_FAILURE() << "no key types " << int(c);
        else words.push_back(*w);
      }
    }
  }
  return words;
}

int EntryTest::exitStatus(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const pc::Exit& e) {
    return e.status;
  }
  ADD_FAILURE() << "returned instead of ending the program";
  return -1;
}

void EntryTest::expectFarewellScreen() {
  EXPECT_EQ(pc().console().textAttr, 0x07);
  EXPECT_EQ(pc().cursorShape(), 0x0607);
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      ASSERT_EQ(pc().textAttr(col, row), 0x07) << "cell " << col + 1 << "," << row + 1;
  const std::string screen = pc().textScreenUtf8();
  EXPECT_EQ(screen.rfind("\n\nThank you for using this program.\nCertain video chips", 0), 0u) << screen;
  // Nothing of the screen that was up survives: only the farewell's lines.
  int lines = 0;
  for (char c : screen) lines += c == '\n';
  EXPECT_EQ(lines, 7) << screen;
}

void EntryTest::graphicsScreen() {
  zx::setmode(0x12);
}

std::string EntryTest::graphicsTextAt(int col, int row, int len, int fore) {
  std::string s;
  const pc::Vga& vga = pc().vga();
  for (int k = 0; k < len; ++k) {
    uint8_t bits[16];
    for (int r = 0; r < 16; ++r) {
      bits[r] = 0;
      for (int b = 0; b < 8; ++b)
        if (vga.readPixel((col - 1 + k) * 8 + b, (row - 1) * 16 + r) == fore) bits[r] |= uint8_t(0x80 >> b);
    }
    char found = '?';
    // Printable characters first, so that a blank cell reads as a space.
    for (int c = 0x20; c < 0x7F && found == '?'; ++c) {
      bool same = true;
      for (int r = 0; r < 16 && same; ++r)
        same = pc().peek(pc::rom::kSegment, uint16_t(pc::rom::kFont16 + c * 16 + r)) == bits[r];
      if (same) found = char(c);
    }
    s += found;
  }
  return s;
}

std::set<int> EntryTest::graphicsColours(int col, int row, int len) {
  std::set<int> colours;
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = (col - 1) * 8; x < (col - 1 + len) * 8; ++x) colours.insert(pc().vga().readPixel(x, y));
  return colours;
}

void EntryTest::snap(const std::string& name) {
  std::filesystem::create_directories("entry-snaps");
  pc::RgbImage img;
  pc::renderScreen(pc(), {}, img);
  const std::string err = host::writePng("entry-snaps/" + name + ".png", img);
  EXPECT_EQ(err, "") << name;
}

}  // namespace entrytest
