// SPDX-License-Identifier: MIT
#include "host/sdl/keyinput.h"

#include "host/sdl/keytable.h"
#include "pc/keymap.h"

namespace host {

namespace {

bool isModifierKey(SDL_Scancode k) {
  return (k >= SDL_SCANCODE_LCTRL && k <= SDL_SCANCODE_RGUI) || k == SDL_SCANCODE_MODE ||
         k == SDL_SCANCODE_CAPSLOCK || k == SDL_SCANCODE_NUMLOCKCLEAR ||
         k == SDL_SCANCODE_SCROLLLOCK;
}

// Decodes one UTF-8 sequence; bad bytes come out as U+FFFD one at a time.
char32_t nextCodePoint(const unsigned char*& p) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t v = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    v = v << 6 | (*p++ & 0x3F);
  }
  return v;
}

}  // namespace

WindowKey KeyTranslator::keyDown(SDL_Scancode key, uint16_t sdlMods, bool repeat,
                                 std::vector<uint16_t>& out) {
  if (isModifierKey(key)) return WindowKey::None;
  const unsigned mods = modsFromSdl(sdlMods);
  // The window's keys; held down they do not repeat their action.
  WindowKey action = WindowKey::None;
  if (key == SDL_SCANCODE_F11 ||
      ((mods & pc::kAlt) && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)))
    action = WindowKey::Fullscreen;
  else if (key == SDL_SCANCODE_F12)
    action = WindowKey::Screenshot;
  if (action != WindowKey::None) {
    pendingScan_ = -1;
    dropText_ = true;
    return repeat ? WindowKey::None : action;
  }
  const KeyRow* row = findKey(key);
  if (!row) {
    // A key the PC has not (an extra key of some national keyboard): its
    // text, if any, still reaches the program.
    pendingScan_ = -1;
    dropText_ = false;
    return WindowKey::None;
  }
  const bool typesText = row->kind == KeyKind::Letter || row->kind == KeyKind::Text;
  if (typesText && !(mods & (pc::kCtrl | pc::kAlt))) {
    pendingScan_ = row->scan;
    dropText_ = false;
    return WindowKey::None;
  }
  pendingScan_ = -1;
  dropText_ = true;  // e.g. the digit the host types for a keypad key
  if (uint16_t word = keyWord(*row, mods)) out.push_back(word);
  return WindowKey::None;
}

void KeyTranslator::textInput(const char* utf8, std::vector<uint16_t>& out) {
  if (dropText_) {
    dropText_ = false;
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    const char32_t c = nextCodePoint(p);
    const auto code = unicodeToCp437(c);
    if (!code) continue;
    uint8_t scan;
    if (pendingScan_ >= 0)
      scan = uint8_t(pendingScan_);
    else  // text without its key (an input method): the US key of the character
      scan = c < 0x80 ? pc::scanOfAscii(char(c)) : 0;
    pendingScan_ = -1;
    out.push_back(uint16_t(scan << 8 | *code));
  }
  pendingScan_ = -1;
}

}  // namespace host
