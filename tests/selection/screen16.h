// SPDX-License-Identifier: MIT
// Shared pieces of the selection-screen tests: a fixture with the state the
// parameter form leaves behind, scripted keys, and readers of the 16-colour
// graphics screen (text cells, pixels).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/support/pcfixture.h"

namespace seltest {

// BIOS key words.
constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00,
                   kF6 = 0x4000, kF7 = 0x4100, kEsc = 0x011B, kEnter = 0x1C0D,
                   kShiftF1 = 0x5400;

// One entry of a key script: a key word, or text typed character by character.
struct Key {
  Key(uint16_t w) : word(w) {}
  Key(const char* t) : text(t) {}
  uint16_t word = 0;
  std::string text;
};

// Pixels of colour c in the rectangle (inclusive bounds).
int countColor(pc::Machine& m, int left, int top, int right, int bottom, int c);

class SelectionTest : public zxtest::PcTest {
 protected:
  void SetUp() override;

  // A fresh machine and state for the next case of a table.
  void restart();
  void press(std::initializer_list<Key> script);
  // Runs a routine on the keys queued; false when it was still waiting for a
  // key when they ran out (the screen is then left as it was at that moment).
  template <class F>
  bool runs(F routine) {
    try {
      routine();
      return true;
    } catch (const pc::Exit& e) {
      if (e.status != 3) throw;
      return false;
    }
  }
  // The selection screen's frame, as user() leaves it for its boxes.
  void selectionframe();
  // Tones in the order the speaker played them (0 = off).
  std::string tones() const;

  std::string cells(int col, int row, int len, int fore, int back) {
    return zxtest::readCells(pc(), col, row, len, fore, back);
  }
  int pixel(int x, int y) { return pc().vga().readPixel(x, y); }
};

}  // namespace seltest
