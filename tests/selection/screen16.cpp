// SPDX-License-Identifier: MIT
#include "tests/selection/screen16.h"

#include "params/params.h"
#include "display/modes.h"
#include "selection/user.h"

namespace seltest {

int countColor(pc::Machine& m, int left, int top, int right, int bottom, int c) {
  int n = 0;
  for (int j = top; j <= bottom; ++j)
    for (int i = left; i <= right; ++i) n += m.vga().readPixel(i, j) == c;
  return n;
}

void SelectionTest::SetUp() {
  PcTest::SetUp();
  // What main and the parameter form leave for the selection screen.
  zx::h = zx::p = 0.739;
  zx::iterations = 256;
  zx::coloring = 2;
  zx::drawflag = 1;
}

// SetUp is virtual, so a derived fixture's own set-up runs again too, which gives IterateTest its
// frame back. The events must go first, or tones() would still report the previous case's sounds.
void SelectionTest::restart() {
  host.setKeys({});
  host.events.clear();
  SetUp();
}

void SelectionTest::press(std::initializer_list<Key> script) {
  for (const Key& k : script) {
    // An entry without text counts as a key word, so an empty string literal would queue the word
    // 0.
    if (k.text.empty()) host.addKey(k.word);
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
    // Only a match at position 0 counts, and substr(6) drops that prefix: "sound 220" adds "220 ".
    if (e.what.rfind("sound ", 0) == 0) s += e.what.substr(6) + " ";
    else if (e.what == "nosound") s += "0 ";
  }
  return s;
}

}  // namespace seltest
