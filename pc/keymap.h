// SPDX-License-Identifier: MIT
// The PC keyboard as the BIOS reports it: for every key its scan code and
// the key word (scan code x 256 + character) of its normal, Shift, Ctrl and
// Alt positions (US layout). The one table every back end and the key-script
// reader take their key words from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kCenter = 0x4C,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52,
                  kDel = 0x53;
}  // namespace scan

// Modifier bits; the two locks only matter to the keys they swap.
enum Modifier : unsigned { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8, kCapsLock = 16 };

enum class KeyKind : uint8_t {
  Letter,  // Caps Lock swaps its normal and Shift positions
  Text,    // digits, punctuation, space: the layout decides the character
  Keypad,  // Num Lock swaps its normal and Shift positions
  Other,   // Enter, Tab, Esc, function keys, the grey cursor block
};

struct KeyRow {
  // The key's name as keyboards name their physical keys ("KeyA",
  // "Digit1", "Numpad7", "ArrowUp", "F1"), so a host can find it by name.
  const char* code;
  uint8_t scan;
  KeyKind kind;
  uint16_t normal, shift, ctrl, alt;  // 0: the BIOS reports nothing
};

// Every key of the keyboard.
std::span<const KeyRow> keyRows();

// The row of a key by its name, or null.
const KeyRow* findKeyCode(std::string_view code);

// The key word of a row in a modifier state; 0 when the BIOS reports none.
// Alt wins over Ctrl, Ctrl over Shift, as on the PC.
uint16_t keyWord(const KeyRow& row, unsigned mods);

// The key word a printable ASCII character (20h..7Eh) produces when typed.
std::optional<uint16_t> asciiKeyWord(char c);

// Scan code of the key that carries ASCII character c (either case or
// shift state), or 0.
uint8_t scanOfAscii(char c);

// Function keys F1..F12 (n = 1..12) with modifiers.
uint16_t functionKeyWord(int n, unsigned mods);

// Enter, Tab, Esc, Backspace, Space and the grey cursor block with
// modifiers. Returns 0 for a combination the BIOS does not report.
uint16_t specialKeyWord(uint8_t scanCode, unsigned mods);

// The key that carries character c, with Ctrl or Alt.
uint16_t ctrlAltKeyWord(char c, unsigned mods);

}  // namespace pc
