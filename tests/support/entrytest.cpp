// SPDX-License-Identifier: MIT
#include "entrytest.h"

#include "params/params.h"
#include "display/modes.h"
#include "pc/keymap.h"

namespace entrytest {

// Turns text into key words for the simulated machine and checks the state a test leaves on it:
// the exit status, the farewell screen, and the colours in a span of graphics cells. The status
// arrives through a pc::Exit exception, so a function that merely returns counts as a failure.
std::vector<uint16_t> keyWords(const std::string& text) {
  std::vector<uint16_t> words;
  for (char c : text) {
    switch (c) {
      case '\r': words.push_back(kEnter); break;
      case '\x1b': words.push_back(kEsc); break;
      case '\b': words.push_back(kBackspace); break;
      default: {
        auto w = pc::asciiKeyWord(c);
        // The test is marked as failed, but the remaining characters are still converted.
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
  // rfind with position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(screen.rfind("\n\nThank you for using this program.\nCertain video chips", 0), 0u) << screen;
  // Nothing of the screen that was up survives: only the farewell's lines.
  int lines = 0;
  for (char c : screen) lines += c == '\n';
  EXPECT_EQ(lines, 7) << screen;
}

void EntryTest::graphicsScreen() {
  zx::setmode(0x12);
}

std::set<int> EntryTest::graphicsColours(int col, int row, int len) {
  std::set<int> colours;
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = (col - 1) * 8; x < (col - 1 + len) * 8; ++x) colours.insert(pc().vga().readPixel(x, y));
  return colours;
}

}  // namespace entrytest
