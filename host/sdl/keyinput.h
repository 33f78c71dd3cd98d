// SPDX-License-Identifier: MIT
// Host key events to BIOS key words. A key that types a character waits for
// the text the host's keyboard layout makes of it (SDL sends the key first,
// the text right after); every other key takes its word from the key table.
// The window's own keys are recognised here and never become key words.
#pragma once
#include <SDL_scancode.h>

#include <cstdint>
#include <vector>

namespace host {

enum class WindowKey { None, Fullscreen, Screenshot };

class KeyTranslator {
 public:
  // A key went down or repeats; key words for the program go to out.
  WindowKey keyDown(SDL_Scancode key, uint16_t sdlMods, bool repeat, std::vector<uint16_t>& out);
  // Text the layout made of the latest key (UTF-8).
  void textInput(const char* utf8, std::vector<uint16_t>& out);

 private:
  int pendingScan_ = -1;   // scan code of a key whose text is still to come
  bool dropText_ = false;  // the latest key was taken whole; ignore its text
};

}  // namespace host
