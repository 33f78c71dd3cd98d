// SPDX-License-Identifier: MIT
#include "host/web/keys.h"

#include "pc/cp437.h"
#include "pc/keymap.h"

namespace host::web {

namespace {

// The one Unicode character of a key's text, or 0 (a name like "Shift" or
// "Dead").
char32_t singleChar(std::string_view key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  const size_t n = key.size();
  if (n == 1 && p[0] < 0x80) return p[0];
  if (n == 2 && (p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80)
    return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  if (n == 3 && (p[0] & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
    return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
  return 0;
}

// A typed character with the scan code of the key that typed it; for text
// without a PC key, the US key of the character.
PageKey typed(char32_t ch, uint8_t scan) {
  const auto cp = pc::unicodeToCp437(ch);
  if (!cp) return {PageAction::Swallow, 0};
  if (!scan && ch < 0x80) scan = pc::scanOfAscii(char(ch));
  return {PageAction::Program, uint16_t(scan << 8 | *cp)};
}

}  // namespace

PageKey pageKey(std::string_view code, std::string_view key, unsigned mods) {
  if (code == "F12") return {PageAction::Screenshot, 0};
  if (code == "F11" || ((mods & pc::kAlt) && (code == "Enter" || code == "NumpadEnter")))
    return {PageAction::Fullscreen, 0};
  const pc::KeyRow* row = pc::findKeyCode(code);
  const char32_t ch = singleChar(key);
  if (!row) {
    // A key the PC has not (an extra key of some national keyboard): its
    // text, if any, still reaches the program.
    return ch && !(mods & (pc::kCtrl | pc::kAlt)) ? typed(ch, 0) : PageKey{};
  }
  const bool typesText = row->kind == pc::KeyKind::Letter || row->kind == pc::KeyKind::Text;
  if (typesText && !(mods & (pc::kCtrl | pc::kAlt))) {
    if (!ch) return {PageAction::Swallow, 0};  // a dead key: its accent comes with the next
    return typed(ch, row->scan);
  }
  const uint16_t word = pc::keyWord(*row, mods);
  return word ? PageKey{PageAction::Program, word} : PageKey{PageAction::Swallow, 0};
}

}  // namespace host::web
