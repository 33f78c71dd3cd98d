#include "host/sdl/keytable.h"

#include <array>

#include "pc/cp437.h"
#include "pc/keymap.h"

namespace host {

namespace {

using K = KeyKind;

constexpr uint16_t w(uint8_t scan, uint8_t ch) { return uint16_t(scan << 8 | ch); }
constexpr uint16_t x(uint8_t code) { return uint16_t(code << 8); }

// A letter: Ctrl gives its control character, Alt the scan code alone.
constexpr KeyRow letter(SDL_Scancode key, uint8_t scan, char c) {
  return {key, scan, K::Letter, w(scan, uint8_t(c)), w(scan, uint8_t(c - 'a' + 'A')),
          w(scan, uint8_t(c - 'a' + 1)), x(scan)};
}

// The classic BIOS table (int 16h), with the enhanced keyboard's extra codes;
// the grey keys are reported with character 0 as the plain read does.
constexpr KeyRow kRows[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, K::Other, 0x011B, 0x011B, 0x011B, 0x0100},
    {SDL_SCANCODE_1, 0x02, K::Text, 0x0231, 0x0221, 0, 0x7800},
    {SDL_SCANCODE_2, 0x03, K::Text, 0x0332, 0x0340, 0x0300, 0x7900},
    {SDL_SCANCODE_3, 0x04, K::Text, 0x0433, 0x0423, 0, 0x7A00},
    {SDL_SCANCODE_4, 0x05, K::Text, 0x0534, 0x0524, 0, 0x7B00},
    {SDL_SCANCODE_5, 0x06, K::Text, 0x0635, 0x0625, 0, 0x7C00},
    {SDL_SCANCODE_6, 0x07, K::Text, 0x0736, 0x075E, 0x071E, 0x7D00},
    {SDL_SCANCODE_7, 0x08, K::Text, 0x0837, 0x0826, 0, 0x7E00},
    {SDL_SCANCODE_8, 0x09, K::Text, 0x0938, 0x092A, 0, 0x7F00},
    {SDL_SCANCODE_9, 0x0A, K::Text, 0x0A39, 0x0A28, 0, 0x8000},
    {SDL_SCANCODE_0, 0x0B, K::Text, 0x0B30, 0x0B29, 0, 0x8100},
    {SDL_SCANCODE_MINUS, 0x0C, K::Text, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {SDL_SCANCODE_EQUALS, 0x0D, K::Text, 0x0D3D, 0x0D2B, 0, 0x8300},
    {SDL_SCANCODE_BACKSPACE, 0x0E, K::Other, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {SDL_SCANCODE_TAB, 0x0F, K::Other, 0x0F09, 0x0F00, 0x9400, 0xA500},
    letter(SDL_SCANCODE_Q, 0x10, 'q'),
    letter(SDL_SCANCODE_W, 0x11, 'w'),
    letter(SDL_SCANCODE_E, 0x12, 'e'),
    letter(SDL_SCANCODE_R, 0x13, 'r'),
    letter(SDL_SCANCODE_T, 0x14, 't'),
    letter(SDL_SCANCODE_Y, 0x15, 'y'),
    letter(SDL_SCANCODE_U, 0x16, 'u'),
    letter(SDL_SCANCODE_I, 0x17, 'i'),
    letter(SDL_SCANCODE_O, 0x18, 'o'),
    letter(SDL_SCANCODE_P, 0x19, 'p'),
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, K::Text, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, K::Text, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {SDL_SCANCODE_RETURN, 0x1C, K::Other, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    letter(SDL_SCANCODE_A, 0x1E, 'a'),
    letter(SDL_SCANCODE_S, 0x1F, 's'),
    letter(SDL_SCANCODE_D, 0x20, 'd'),
    letter(SDL_SCANCODE_F, 0x21, 'f'),
    letter(SDL_SCANCODE_G, 0x22, 'g'),
    letter(SDL_SCANCODE_H, 0x23, 'h'),
    letter(SDL_SCANCODE_J, 0x24, 'j'),
    letter(SDL_SCANCODE_K, 0x25, 'k'),
    letter(SDL_SCANCODE_L, 0x26, 'l'),
    {SDL_SCANCODE_SEMICOLON, 0x27, K::Text, 0x273B, 0x273A, 0, 0x2700},
    {SDL_SCANCODE_APOSTROPHE, 0x28, K::Text, 0x2827, 0x2822, 0, 0x2800},
    {SDL_SCANCODE_GRAVE, 0x29, K::Text, 0x2960, 0x297E, 0, 0x2900},
    {SDL_SCANCODE_BACKSLASH, 0x2B, K::Text, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {SDL_SCANCODE_NONUSHASH, 0x2B, K::Text, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    letter(SDL_SCANCODE_Z, 0x2C, 'z'),
    letter(SDL_SCANCODE_X, 0x2D, 'x'),
    letter(SDL_SCANCODE_C, 0x2E, 'c'),
    letter(SDL_SCANCODE_V, 0x2F, 'v'),
    letter(SDL_SCANCODE_B, 0x30, 'b'),
    letter(SDL_SCANCODE_N, 0x31, 'n'),
    letter(SDL_SCANCODE_M, 0x32, 'm'),
    {SDL_SCANCODE_COMMA, 0x33, K::Text, 0x332C, 0x333C, 0, 0x3300},
    {SDL_SCANCODE_PERIOD, 0x34, K::Text, 0x342E, 0x343E, 0, 0x3400},
    {SDL_SCANCODE_SLASH, 0x35, K::Text, 0x352F, 0x353F, 0, 0x3500},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, K::Other, 0x372A, 0x372A, 0x9600, 0x3700},
    {SDL_SCANCODE_SPACE, 0x39, K::Text, 0x3920, 0x3920, 0x3920, 0x3920},
    // The 102nd key of international keyboards.
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, K::Text, 0x565C, 0x567C, 0, 0},
    {SDL_SCANCODE_F1, 0x3B, K::Other, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {SDL_SCANCODE_F2, 0x3C, K::Other, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {SDL_SCANCODE_F3, 0x3D, K::Other, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {SDL_SCANCODE_F4, 0x3E, K::Other, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {SDL_SCANCODE_F5, 0x3F, K::Other, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {SDL_SCANCODE_F6, 0x40, K::Other, 0x4000, 0x5900, 0x6300, 0x6D00},
    {SDL_SCANCODE_F7, 0x41, K::Other, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {SDL_SCANCODE_F8, 0x42, K::Other, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {SDL_SCANCODE_F9, 0x43, K::Other, 0x4300, 0x5C00, 0x6600, 0x7000},
    {SDL_SCANCODE_F10, 0x44, K::Other, 0x4400, 0x5D00, 0x6700, 0x7100},
    {SDL_SCANCODE_F11, 0x57, K::Other, 0x8500, 0x8700, 0x8900, 0x8B00},
    {SDL_SCANCODE_F12, 0x58, K::Other, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // Keypad: the normal column is the cursor key, Shift (or Num Lock) the
    // digit. Alt with keypad digits types a character code on the PC, which
    // we do not model.
    {SDL_SCANCODE_KP_7, 0x47, K::Keypad, 0x4700, 0x4737, 0x7700, 0},
    {SDL_SCANCODE_KP_8, 0x48, K::Keypad, 0x4800, 0x4838, 0x8D00, 0},
    {SDL_SCANCODE_KP_9, 0x49, K::Keypad, 0x4900, 0x4939, 0x8400, 0},
    {SDL_SCANCODE_KP_MINUS, 0x4A, K::Other, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {SDL_SCANCODE_KP_4, 0x4B, K::Keypad, 0x4B00, 0x4B34, 0x7300, 0},
    {SDL_SCANCODE_KP_5, 0x4C, K::Keypad, 0x4C00, 0x4C35, 0x8F00, 0},
    {SDL_SCANCODE_KP_6, 0x4D, K::Keypad, 0x4D00, 0x4D36, 0x7400, 0},
    {SDL_SCANCODE_KP_PLUS, 0x4E, K::Other, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {SDL_SCANCODE_KP_1, 0x4F, K::Keypad, 0x4F00, 0x4F31, 0x7500, 0},
    {SDL_SCANCODE_KP_2, 0x50, K::Keypad, 0x5000, 0x5032, 0x9100, 0},
    {SDL_SCANCODE_KP_3, 0x51, K::Keypad, 0x5100, 0x5133, 0x7600, 0},
    {SDL_SCANCODE_KP_0, 0x52, K::Keypad, 0x5200, 0x5230, 0x9200, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, K::Keypad, 0x5300, 0x532E, 0x9300, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, K::Other, 0x352F, 0x352F, 0x9500, 0xA400},
    {SDL_SCANCODE_KP_ENTER, 0x1C, K::Other, 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
    // The grey cursor block: no digits, Alt has codes of its own.
    {SDL_SCANCODE_HOME, 0x47, K::Other, 0x4700, 0x4700, 0x7700, 0x9700},
    {SDL_SCANCODE_UP, 0x48, K::Other, 0x4800, 0x4800, 0x8D00, 0x9800},
    {SDL_SCANCODE_PAGEUP, 0x49, K::Other, 0x4900, 0x4900, 0x8400, 0x9900},
    {SDL_SCANCODE_LEFT, 0x4B, K::Other, 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {SDL_SCANCODE_RIGHT, 0x4D, K::Other, 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {SDL_SCANCODE_END, 0x4F, K::Other, 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {SDL_SCANCODE_DOWN, 0x50, K::Other, 0x5000, 0x5000, 0x9100, 0xA000},
    {SDL_SCANCODE_PAGEDOWN, 0x51, K::Other, 0x5100, 0x5100, 0x7600, 0xA100},
    {SDL_SCANCODE_INSERT, 0x52, K::Other, 0x5200, 0x5200, 0x9200, 0xA200},
    {SDL_SCANCODE_DELETE, 0x53, K::Other, 0x5300, 0x5300, 0x9300, 0xA300},
};

}  // namespace

const KeyRow* findKey(SDL_Scancode key) {
  for (const auto& r : kRows)
    if (r.key == key) return &r;
  return nullptr;
}

uint16_t keyWord(const KeyRow& row, unsigned mods) {
  if (mods & pc::kAlt) return row.alt;
  if (mods & pc::kCtrl) return row.ctrl;
  bool shifted = mods & pc::kShift;
  if (row.kind == KeyKind::Letter && (mods & kCapsLock)) shifted = !shifted;
  if (row.kind == KeyKind::Keypad && (mods & kNumLock)) shifted = !shifted;
  return shifted ? row.shift : row.normal;
}

uint16_t hostKeyWord(SDL_Scancode key, unsigned mods) {
  const KeyRow* r = findKey(key);
  return r ? keyWord(*r, mods) : 0;
}

unsigned modsFromSdl(uint16_t m) {
  unsigned out = 0;
  if (m & KMOD_SHIFT) out |= pc::kShift;
  if (m & KMOD_CTRL) out |= pc::kCtrl;
  if (m & KMOD_ALT) out |= pc::kAlt;
  if (m & KMOD_NUM) out |= kNumLock;
  if (m & KMOD_CAPS) out |= kCapsLock;
  return out;
}

std::optional<uint8_t> unicodeToCp437(char32_t c) {
  // The control range shows pictures (smileys, arrows) that nobody types
  // as such; 7Fh is the house, likewise.
  if (c >= 0x20 && c < 0x7F) return uint8_t(c);
  static const auto table = [] {
    std::array<char32_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = pc::cp437ToUnicode(uint8_t(i));
    return t;
  }();
  for (int i = 0x80; i < 256; ++i)
    if (table[i] == c) return uint8_t(i);
  return std::nullopt;
}

}  // namespace host
