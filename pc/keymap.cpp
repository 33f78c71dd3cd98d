// SPDX-License-Identifier: MIT
#include "pc/keymap.h"

#include <cstdio>
#include <iterator>

namespace pc {

namespace {

using K = KeyKind;

// Turns keys into BIOS key words, scan code in the high byte and character in the low one, from
// one constant table. Each row holds four ready-made words, for the plain key, Shift, Ctrl and
// Alt, and 0 means that the combination gives none. Lookups find a row by key name, by character
// or by scan code, then pick a column, mostly through keyWord. Nothing here changes state, but the
// order of the rows matters, since each search takes the first match.
constexpr uint16_t w(uint8_t scan, uint8_t ch) { return uint16_t(scan << 8 | ch); }
// A word with character 0, which a program tells apart by its high byte alone: x(0x10) is 1000h.
constexpr uint16_t x(uint8_t code) { return uint16_t(code << 8); }

// A letter: Ctrl gives its control character, Alt the scan code alone.
constexpr KeyRow letter(const char* code, uint8_t scan, char c) {
  // The character must be a lower-case letter, as the other columns are computed from it. For 'q'
  // with scan 10h they are 1071h plain, 1051h with Shift, 1011h with Ctrl (the 17th letter) and
  // 1000h with Alt.
  return {code, scan, K::Letter, w(scan, uint8_t(c)), w(scan, uint8_t(c - 'a' + 'A')),
          w(scan, uint8_t(c - 'a' + 1)), x(scan)};
}

// The classic BIOS table (int 16h), with the enhanced keyboard's extra codes;
// the grey keys are reported with character 0 as the plain read does.
constexpr KeyRow kRows[] = {
    {"Escape", 0x01, K::Other, 0x011B, 0x011B, 0x011B, 0x0100},
    {"Digit1", 0x02, K::Text, 0x0231, 0x0221, 0, 0x7800},
    {"Digit2", 0x03, K::Text, 0x0332, 0x0340, 0x0300, 0x7900},
    {"Digit3", 0x04, K::Text, 0x0433, 0x0423, 0, 0x7A00},
    {"Digit4", 0x05, K::Text, 0x0534, 0x0524, 0, 0x7B00},
    {"Digit5", 0x06, K::Text, 0x0635, 0x0625, 0, 0x7C00},
    {"Digit6", 0x07, K::Text, 0x0736, 0x075E, 0x071E, 0x7D00},
    {"Digit7", 0x08, K::Text, 0x0837, 0x0826, 0, 0x7E00},
    {"Digit8", 0x09, K::Text, 0x0938, 0x092A, 0, 0x7F00},
    {"Digit9", 0x0A, K::Text, 0x0A39, 0x0A28, 0, 0x8000},
    {"Digit0", 0x0B, K::Text, 0x0B30, 0x0B29, 0, 0x8100},
    {"Minus", 0x0C, K::Text, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {"Equal", 0x0D, K::Text, 0x0D3D, 0x0D2B, 0, 0x8300},
    {"Backspace", 0x0E, K::Other, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {"Tab", 0x0F, K::Other, 0x0F09, 0x0F00, 0x9400, 0xA500},
    letter("KeyQ", 0x10, 'q'),
    letter("KeyW", 0x11, 'w'),
    letter("KeyE", 0x12, 'e'),
    letter("KeyR", 0x13, 'r'),
    letter("KeyT", 0x14, 't'),
    letter("KeyY", 0x15, 'y'),
    letter("KeyU", 0x16, 'u'),
    letter("KeyI", 0x17, 'i'),
    letter("KeyO", 0x18, 'o'),
    letter("KeyP", 0x19, 'p'),
    {"BracketLeft", 0x1A, K::Text, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {"BracketRight", 0x1B, K::Text, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {"Enter", 0x1C, K::Other, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    letter("KeyA", 0x1E, 'a'),
    letter("KeyS", 0x1F, 's'),
    letter("KeyD", 0x20, 'd'),
    letter("KeyF", 0x21, 'f'),
    letter("KeyG", 0x22, 'g'),
    letter("KeyH", 0x23, 'h'),
    letter("KeyJ", 0x24, 'j'),
    letter("KeyK", 0x25, 'k'),
    letter("KeyL", 0x26, 'l'),
    {"Semicolon", 0x27, K::Text, 0x273B, 0x273A, 0, 0x2700},
    {"Quote", 0x28, K::Text, 0x2827, 0x2822, 0, 0x2800},
    {"Backquote", 0x29, K::Text, 0x2960, 0x297E, 0, 0x2900},
    {"Backslash", 0x2B, K::Text, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {"IntlHash", 0x2B, K::Text, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    letter("KeyZ", 0x2C, 'z'),
    letter("KeyX", 0x2D, 'x'),
    letter("KeyC", 0x2E, 'c'),
    letter("KeyV", 0x2F, 'v'),
    letter("KeyB", 0x30, 'b'),
    letter("KeyN", 0x31, 'n'),
    letter("KeyM", 0x32, 'm'),
    {"Comma", 0x33, K::Text, 0x332C, 0x333C, 0, 0x3300},
    {"Period", 0x34, K::Text, 0x342E, 0x343E, 0, 0x3400},
    {"Slash", 0x35, K::Text, 0x352F, 0x353F, 0, 0x3500},
    {"NumpadMultiply", 0x37, K::Other, 0x372A, 0x372A, 0x9600, 0x3700},
    {"Space", 0x39, K::Text, 0x3920, 0x3920, 0x3920, 0x3920},
    // The 102nd key of international keyboards.
    {"IntlBackslash", 0x56, K::Text, 0x565C, 0x567C, 0, 0},
    {"F1", 0x3B, K::Other, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3C, K::Other, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3D, K::Other, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3E, K::Other, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3F, K::Other, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x40, K::Other, 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x41, K::Other, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x42, K::Other, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x43, K::Other, 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x44, K::Other, 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x57, K::Other, 0x8500, 0x8700, 0x8900, 0x8B00},
    {"F12", 0x58, K::Other, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // Keypad: the normal column is the cursor key, Shift (or Num Lock) the
    // digit. Alt with keypad digits types a character code on the PC, which
    // we do not model.
    {"Numpad7", 0x47, K::Keypad, 0x4700, 0x4737, 0x7700, 0},
    {"Numpad8", 0x48, K::Keypad, 0x4800, 0x4838, 0x8D00, 0},
    {"Numpad9", 0x49, K::Keypad, 0x4900, 0x4939, 0x8400, 0},
    {"NumpadSubtract", 0x4A, K::Other, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {"Numpad4", 0x4B, K::Keypad, 0x4B00, 0x4B34, 0x7300, 0},
    {"Numpad5", 0x4C, K::Keypad, 0x4C00, 0x4C35, 0x8F00, 0},
    {"Numpad6", 0x4D, K::Keypad, 0x4D00, 0x4D36, 0x7400, 0},
    {"NumpadAdd", 0x4E, K::Other, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {"Numpad1", 0x4F, K::Keypad, 0x4F00, 0x4F31, 0x7500, 0},
    {"Numpad2", 0x50, K::Keypad, 0x5000, 0x5032, 0x9100, 0},
    {"Numpad3", 0x51, K::Keypad, 0x5100, 0x5133, 0x7600, 0},
    {"Numpad0", 0x52, K::Keypad, 0x5200, 0x5230, 0x9200, 0},
    {"NumpadDecimal", 0x53, K::Keypad, 0x5300, 0x532E, 0x9300, 0},
    {"NumpadDivide", 0x35, K::Other, 0x352F, 0x352F, 0x9500, 0xA400},
    {"NumpadEnter", 0x1C, K::Keypad, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
    // The grey cursor block: no digits, Alt has codes of its own.
    {"Home", 0x47, K::Other, 0x4700, 0x4700, 0x7700, 0x9700},
    {"ArrowUp", 0x48, K::Other, 0x4800, 0x4800, 0x8D00, 0x9800},
    {"PageUp", 0x49, K::Other, 0x4900, 0x4900, 0x8400, 0x9900},
    {"ArrowLeft", 0x4B, K::Other, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {"ArrowRight", 0x4D, K::Other, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {"End", 0x4F, K::Other, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"ArrowDown", 0x50, K::Other, 0x5000, 0x5000, 0x9100, 0xA000},
    {"PageDown", 0x51, K::Other, 0x5100, 0x5100, 0x7600, 0xA100},
    {"Insert", 0x52, K::Other, 0x5200, 0x5200, 0x9200, 0xA200},
    {"Delete", 0x53, K::Other, 0x5300, 0x5300, 0x9300, 0xA300},
};

// Keeps character searches on the main block. Without it a character such as a carriage return
// would match Enter, which counts as a special key and not as text.
bool typesText(const KeyRow& r) { return r.kind == K::Letter || r.kind == K::Text; }

// The first key that types c in its normal or Shift position.
const KeyRow* rowOfAscii(char c) {
  // Backslash and IntlHash share scan code and characters, and IntlBackslash types the same two;
  // the first row wins, so '\' gives scan 2Bh and not 56h.
  for (const auto& r : kRows)
    if (typesText(r) && (uint8_t(r.normal) == uint8_t(c) || uint8_t(r.shift) == uint8_t(c))) return &r;
  return nullptr;
}

}  // namespace

// The span views the constant table itself, so it and its rows stay valid for the whole run.
std::span<const KeyRow> keyRows() { return kRows; }

// The name must match exactly, case included; an unknown one gives nullptr.
const KeyRow* findKeyCode(std::string_view code) {
  for (const auto& r : kRows)
    if (code == r.code) return &r;
  return nullptr;
}

// Alt beats Ctrl, and Ctrl beats Shift, so just one column is used however many modifiers are
// down. The locks count only when neither Alt nor Ctrl is held. A result of 0 means the
// combination has no key word.
uint16_t keyWord(const KeyRow& row, unsigned mods) {
  if (mods & kAlt) return row.alt;
  if (mods & kCtrl) return row.ctrl;
  bool shifted = mods & kShift;
  // The lock inverts Shift instead of forcing it: Caps Lock with Shift gives the small letter
  // again. Digits and punctuation are not letters, so Caps Lock leaves them alone.
  if (row.kind == K::Letter && (mods & kCapsLock)) shifted = !shifted;
  // Numpad7 gives 4700h plain and 4737h, the digit, with Num Lock; Shift on top of Num Lock brings
  // back 4700h.
  if (row.kind == K::Keypad && (mods & kNumLock)) shifted = !shifted;
  return shifted ? row.shift : row.normal;
}

// Both characters of a key give the same scan code, so 'a' and 'A' are 1Eh; 0 means that no text
// key types c.
uint8_t scanOfAscii(char c) {
  const KeyRow* r = rowOfAscii(c);
  return r ? r->scan : 0;
}

std::optional<uint16_t> asciiKeyWord(char c) {
  // Bytes from 80h up are turned away whether char is signed (they are negative) or unsigned (they
  // are above 7Eh).
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  const KeyRow* r = rowOfAscii(c);
  if (!r) return std::nullopt;
  // The row matched on one of its two characters, so if it is not the plain one it is the shifted
  // one: 'a' gives 1E61h, 'A' gives 1E41h.
  return uint8_t(r->normal) == uint8_t(c) ? r->normal : r->shift;
}

uint16_t functionKeyWord(int n, unsigned mods) {
  // The range check also protects the lines below: the longest name, F12, just fits code with its
  // terminator, and the table has a row for each number from 1 to 12, so the lookup cannot return
  // nullptr.
  if (n < 1 || n > 12) return 0;
  char code[4];
  std::snprintf(code, sizeof code, "F%d", n);
  return keyWord(*findKeyCode(code), mods & (kShift | kCtrl | kAlt));
}

// Keypad rows share scan codes with the grey cursor keys and come earlier in the table, so the
// test on kind is what makes 47h find Home and not Numpad7. Space needs its own exception because
// its row counts as text. An unmatched scan code gives 0.
uint16_t specialKeyWord(uint8_t s, unsigned mods) {
  // The grey keys; the keypad's 5 has no grey twin.
  for (const auto& r : kRows)
    if (r.scan == s && (r.kind == K::Other || s == scan::kSpace))
      return keyWord(r, mods & (kShift | kCtrl | kAlt));
  // Shift is masked out here, since it would select the digit: the result is 4C00h plain, 8F00h
  // with Ctrl and 0 with Alt.
  if (s == scan::kCenter) return keyWord(*findKeyCode("Numpad5"), mods & (kCtrl | kAlt));
  return 0;
}

// Either character of the key will do: 'c' and 'C' with Ctrl both give 2E03h. The result is 0 when
// no key types c, when neither modifier is given, or when the column is empty, as for Ctrl with
// '1'. Alt wins over Ctrl, as in keyWord.
uint16_t ctrlAltKeyWord(char c, unsigned mods) {
  const KeyRow* r = rowOfAscii(c);
  if (!r) return 0;
  if (mods & kAlt) return r->alt;
  if (mods & kCtrl) return r->ctrl;
  return 0;
}

}  // namespace pc
