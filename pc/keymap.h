// BIOS key words of the PC keyboard (US layout): scan code x 256 + character.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kF11 = 0x57, kF12 = 0x58;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kCenter = 0x4C,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52,
                  kDel = 0x53;
}  // namespace scan

enum Modifier : unsigned { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// The key word a printable ASCII character (20h..7Eh) produces when typed.
std::optional<uint16_t> asciiKeyWord(char c);

// Scan code of the key that carries ASCII character c (either case or
// shift state), or 0.
uint8_t scanOfAscii(char c);

// Function keys F1..F12 (n = 1..12) with modifiers.
uint16_t functionKeyWord(int n, unsigned mods);

// Enter, Tab, Esc, Backspace, Space and the cursor block with modifiers.
// Returns 0 for a combination the BIOS does not report.
uint16_t specialKeyWord(uint8_t scanCode, unsigned mods);

// A letter or digit key with Ctrl or Alt.
uint16_t ctrlAltKeyWord(char c, unsigned mods);

}  // namespace pc
