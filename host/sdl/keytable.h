// SPDX-License-Identifier: MIT
// Which PC key each host key is. The key words themselves come from the
// PC's keyboard table (pc/keymap.h).
#pragma once
#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

#include "pc/cp437.h"
#include "pc/keymap.h"

namespace host {

using pc::kCapsLock;
using pc::keyWord;
using pc::KeyKind;
using pc::KeyRow;
using pc::kNumLock;

// The PC key of a host key, or null for keys the PC keyboard does not have
// (and for the modifiers themselves).
const KeyRow* findKey(SDL_Scancode key);

// The two together, for a US layout.
uint16_t hostKeyWord(SDL_Scancode key, unsigned mods);

// SDL's modifier state as modifier bits. AltGr (the mode key) is no Alt:
// it only chooses characters, which arrive as text.
unsigned modsFromSdl(uint16_t sdlMods);

// The code page 437 code that shows a Unicode character (20h..FFh).
using pc::unicodeToCp437;

}  // namespace host
