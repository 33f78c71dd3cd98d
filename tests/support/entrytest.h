// Shared fixture of the entry and menu tests: a host that can look at the
// screen while the program pauses (messages and blinking letters are only
// up during a delay), keys written as text, and the checks of the quit path.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/pcfixture.h"
#include "pc/machine.h"

namespace entrytest {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kF7 = 0x4100;

// Key words of text: '\r' Enter, '\x1b' Esc, '\b' Backspace, anything else
// as the key that types it.
std::vector<uint16_t> keyWords(const std::string& text);

class SpyHost : public zxtest::TestHost {
 public:
  std::function<void(unsigned ms)> onDelay;
  void delay(pc::Machine& m, unsigned ms) override {
    if (onDelay) onDelay(ms);
    TestHost::delay(m, ms);
  }
};

class EntryTest : public zxtest::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    pc().setHost(&spy);
  }
  void bootOn(const std::string& adapter) {
    boot(adapter);
    pc().setHost(&spy);
  }
  void keys(const std::string& text) {
    for (uint16_t w : keyWords(text)) spy.keys.push_back(w);
  }
  // Runs fn, which must end the program: returns its exit status, or -1.
  int exitStatus(const std::function<void()>& fn);
  // The state every quit leaves behind: light grey on black, normal cursor,
  // only the farewell text on the screen.
  void expectFarewellScreen();
  // Mode 12h with the ROM font, as the selection screen leaves it.
  void graphicsScreen();
  // Characters drawn on the 16-colour screen at a text cell, read back by
  // matching each cell's pixels in colour fore against the ROM glyphs; '?'
  // for a cell that matches no glyph.
  std::string graphicsTextAt(int col, int row, int len, int fore = 1);
  // The colours used inside a span of graphics cells.
  std::set<int> graphicsColours(int col, int row, int len);
  void snap(const std::string& name);

  SpyHost spy;
};

}  // namespace entrytest
