// The PC keyboard as the BIOS reports it: for every host key its scan code
// and the key word (scan code x 256 + character) of its normal, Shift, Ctrl
// and Alt positions. Pure data and arithmetic, no window needed.
#pragma once
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace host {

enum class KeyKind : uint8_t {
  Letter,  // Caps Lock swaps its normal and Shift positions
  Text,    // digits, punctuation, space: the layout decides the character
  Keypad,  // Num Lock swaps its normal and Shift positions
  Other,   // Enter, Tab, Esc, function keys, the grey cursor block
};

struct KeyRow {
  SDL_Scancode key;
  uint8_t scan;
  KeyKind kind;
  uint16_t normal, shift, ctrl, alt;  // 0: the BIOS reports nothing
};

// Modifier bits: pc::kShift, pc::kCtrl, pc::kAlt and the two locks.
constexpr unsigned kNumLock = 8, kCapsLock = 16;

// The row of a host key, or null for keys the PC keyboard does not have
// (and for the modifiers themselves).
const KeyRow* findKey(SDL_Scancode key);

// The key word of a row in a modifier state; 0 when the BIOS reports none.
// Alt wins over Ctrl, Ctrl over Shift, as on the PC.
uint16_t keyWord(const KeyRow& row, unsigned mods);

// The two together, for a US layout.
uint16_t hostKeyWord(SDL_Scancode key, unsigned mods);

// SDL's modifier state as modifier bits. AltGr (the mode key) is no Alt:
// it only chooses characters, which arrive as text.
unsigned modsFromSdl(uint16_t sdlMods);

// The code page 437 code that shows a Unicode character (20h..FFh).
std::optional<uint8_t> unicodeToCp437(char32_t c);

}  // namespace host
