// SPDX-License-Identifier: MIT
// Key presses in the web page as BIOS key words, through the PC keyboard's
// one table (pc/keymap), which names its keys as the browser names the
// physical keys (KeyboardEvent code: "KeyA", "F5", "ArrowUp"). A key that
// types takes its character from the user's layout (KeyboardEvent key: "a",
// "é"). Pure, no page needed.
#pragma once
#include <cstdint>
#include <string_view>

namespace host::web {

// What the page does with a key.
enum class PageAction : uint8_t {
  None,        // not the program's: the browser may have it
  Program,     // word goes to the program; the browser's own use is suppressed
  Swallow,     // a PC key that reports nothing here: suppressed, nothing typed
  Screenshot,  // F12: a PNG of the screen is downloaded
  Fullscreen,  // F11 or Alt+Enter
};

struct PageKey {
  PageAction action = PageAction::None;
  uint16_t word = 0;
};

// mods: pc::kShift, pc::kCtrl, pc::kAlt, pc::kNumLock, pc::kCapsLock.
PageKey pageKey(std::string_view code, std::string_view key, unsigned mods);

}  // namespace host::web
