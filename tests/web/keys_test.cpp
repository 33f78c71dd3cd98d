// SPDX-License-Identifier: MIT
// The page's keys: browser key names and layout characters to BIOS words.
#include "host/web/keys.h"

#include <gtest/gtest.h>

#include "pc/keymap.h"

namespace {

using host::web::PageAction;
using host::web::pageKey;

struct Case {
  const char* code;
  const char* key;
  unsigned mods;
  PageAction action;
  uint16_t word;
};

TEST(PageKeys, Table) {
  const Case cases[] = {
      {"KeyX", "x", 0, PageAction::Program, 0x2D78},
      {"KeyX", "X", pc::kShift, PageAction::Program, 0x2D58},
      {"KeyY", "z", 0, PageAction::Program, 0x157A},          // German layout: the key's scan, the layout's letter
      {"Digit2", "\xC3\xA9", 0, PageAction::Program, 0x0382},  // é on a French layout, code 82h
      {"Enter", "Enter", 0, PageAction::Program, 0x1C0D},
      {"Tab", "Tab", 0, PageAction::Program, 0x0F09},
      {"Tab", "Tab", pc::kShift, PageAction::Program, 0x0F00},
      {"Escape", "Escape", 0, PageAction::Program, 0x011B},
      {"F1", "F1", 0, PageAction::Program, 0x3B00},
      {"F7", "F7", 0, PageAction::Program, 0x4100},
      {"F1", "F1", pc::kShift, PageAction::Program, 0x5400},
      {"F10", "F10", pc::kCtrl, PageAction::Program, 0x6700},
      {"F5", "F5", pc::kAlt, PageAction::Program, 0x6C00},
      {"ArrowUp", "ArrowUp", 0, PageAction::Program, 0x4800},
      {"KeyC", "c", pc::kCtrl, PageAction::Program, 0x2E03},
      {"Numpad8", "8", pc::kNumLock, PageAction::Program, 0x4838},
      {"Numpad8", "ArrowUp", 0, PageAction::Program, 0x4800},
      {"Digit1", "\xE2\x82\xAC", 0, PageAction::Swallow, 0},   // €: no such character on the PC
      {"Quote", "Dead", 0, PageAction::Swallow, 0},            // a dead key waits for its letter
      {"F12", "F12", 0, PageAction::Screenshot, 0},
      {"F11", "F11", 0, PageAction::Fullscreen, 0},
      {"Enter", "Enter", pc::kAlt, PageAction::Fullscreen, 0},
      {"ShiftLeft", "Shift", pc::kShift, PageAction::None, 0},
      {"MetaLeft", "Meta", 0, PageAction::None, 0},
      {"Unknown", "\xC3\xA4", 0, PageAction::Program, 0x0084},  // ä from a key the PC has not
  };
  for (const Case& c : cases) {
    const auto k = pageKey(c.code, c.key, c.mods);
    EXPECT_EQ(int(k.action), int(c.action)) << c.code << " " << c.key;
    EXPECT_EQ(k.word, c.word) << c.code << " " << c.key;
  }
}

}  // namespace
