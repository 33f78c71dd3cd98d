// SPDX-License-Identifier: MIT
// Shared fixture of the entry and menu tests: keys written as text, the
// checks of the quit path, and the 16-colour screen the graphics fields
// draw on.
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

class EntryTest : public zxtest::PcTest {
 protected:
  void keys(const std::string& text) {
    for (uint16_t w : keyWords(text)) host.addKey(w);
  }
  // Runs fn, which must end the program: returns its exit status, or -1.
  int exitStatus(const std::function<void()>& fn);
  // The state every quit leaves behind: light grey on black, normal cursor,
  // only the farewell text on the screen.
  void expectFarewellScreen();
  // Mode 12h with the ROM font, as the selection screen leaves it.
  void graphicsScreen();
  // Characters drawn in fore on the 16-colour screen, on any background.
  std::string graphicsTextAt(int col, int row, int len, int fore = 1) {
    return zxtest::readCells(pc(), col, row, len, fore, zxtest::kAnyBack);
  }
  // The colours used inside a span of graphics cells.
  std::set<int> graphicsColours(int col, int row, int len);
};

}  // namespace entrytest
