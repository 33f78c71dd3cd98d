#include "pc/keymap.h"

#include <cctype>
#include <cstring>

namespace pc {

namespace {
// Characters on each key: unshifted, shifted, by scan code.
struct KeyChars {
  uint8_t scan;
  char normal, shifted;
};
constexpr KeyChars kKeys[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'}, {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};
}  // namespace

uint8_t scanOfAscii(char c) {
  for (const auto& k : kKeys)
    if (k.normal == c || k.shifted == c) return k.scan;
  return 0;
}

std::optional<uint16_t> asciiKeyWord(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  uint8_t s = scanOfAscii(c);
  if (!s) return std::nullopt;
  return uint16_t(s << 8 | uint8_t(c));
}

uint16_t functionKeyWord(int n, unsigned mods) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    int base = (mods & kAlt) ? 0x68 : (mods & kCtrl) ? 0x5E : (mods & kShift) ? 0x54 : 0x3B;
    return uint16_t((base + n - 1) << 8);
  }
  // F11 and F12 of the enhanced keyboard.
  static const uint8_t f11[4] = {0x85, 0x87, 0x89, 0x8B};
  int col = (mods & kAlt) ? 3 : (mods & kCtrl) ? 2 : (mods & kShift) ? 1 : 0;
  return uint16_t((f11[col] + (n - 11)) << 8);
}

uint16_t specialKeyWord(uint8_t s, unsigned mods) {
  const bool shift = mods & kShift, ctrl = mods & kCtrl, alt = mods & kAlt;
  switch (s) {
    case scan::kEnter: return alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D;
    case scan::kTab: return alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09;
    case scan::kEsc: return alt ? 0x0100 : 0x011B;
    case scan::kBackspace: return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    case scan::kSpace: return 0x3920;
    default: break;
  }
  // The cursor block: Ctrl and Alt have codes of their own.
  struct Cursor {
    uint8_t scan, ctrl, alt;
  };
  static const Cursor cursor[] = {
      {scan::kHome, 0x77, 0x97}, {scan::kUp, 0x8D, 0x98},   {scan::kPgUp, 0x84, 0x99},
      {scan::kLeft, 0x73, 0x9B}, {scan::kCenter, 0x8F, 0}, {scan::kRight, 0x74, 0x9D},
      {scan::kEnd, 0x75, 0x9F},  {scan::kDown, 0x91, 0xA0}, {scan::kPgDn, 0x76, 0xA1},
      {scan::kIns, 0x92, 0xA2},  {scan::kDel, 0x93, 0xA3},
  };
  for (const auto& c : cursor)
    if (c.scan == s) {
      if (alt) return c.alt ? uint16_t(c.alt << 8) : 0;
      if (ctrl) return uint16_t(c.ctrl << 8);
      return uint16_t(s << 8);
    }
  return 0;
}

uint16_t ctrlAltKeyWord(char c, unsigned mods) {
  uint8_t s = scanOfAscii(c);
  if (!s) return 0;
  if (mods & kAlt) {
    // Alt+letter and Alt+digit report the scan code alone; Alt+digits of the
    // top row have codes 78h..83h.
    if (s >= 0x02 && s <= 0x0D) return uint16_t((s + 0x76) << 8);
    return uint16_t(s << 8);
  }
  if (mods & kCtrl) {
    char l = char(std::tolower(uint8_t(c)));
    if (l >= 'a' && l <= 'z') return uint16_t(s << 8 | (l - 'a' + 1));
    switch (c) {
      case '[': return 0x1A1B;
      case '\\': return 0x2B1C;
      case ']': return 0x1B1D;
      case '6': return 0x071E;
      case '-': return 0x0C1F;
      case '2': return 0x0300;
      default: return 0;
    }
  }
  return 0;
}

}  // namespace pc
