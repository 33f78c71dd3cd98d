// SPDX-License-Identifier: MIT
// Host keys to BIOS key words: the table, and the translation of key and
// text events as the window delivers them.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/keyinput.h"
#include "host/sdl/keytable.h"
#include "pc/keymap.h"

namespace {

using host::hostKeyWord;
using host::kCapsLock;
using host::kNumLock;
constexpr unsigned S = pc::kShift, C = pc::kCtrl, A = pc::kAlt;

struct Case {
  SDL_Scancode key;
  unsigned mods;
  uint16_t word;
};

TEST(KeyTable, WordsTheScreensRead) {
  const Case cases[] = {
      {SDL_SCANCODE_F1, 0, 0x3B00},        {SDL_SCANCODE_F1, S, 0x5400},
      {SDL_SCANCODE_F1, C, 0x5E00},        {SDL_SCANCODE_F1, A, 0x6800},
      {SDL_SCANCODE_F7, 0, 0x4100},        {SDL_SCANCODE_F10, A, 0x7100},
      {SDL_SCANCODE_ESCAPE, 0, 0x011B},    {SDL_SCANCODE_TAB, 0, 0x0F09},
      {SDL_SCANCODE_TAB, S, 0x0F00},       {SDL_SCANCODE_RETURN, 0, 0x1C0D},
      {SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},  {SDL_SCANCODE_BACKSPACE, 0, 0x0E08},
      {SDL_SCANCODE_BACKSPACE, C, 0x0E7F}, {SDL_SCANCODE_A, 0, 0x1E61},
      {SDL_SCANCODE_A, S, 0x1E41},         {SDL_SCANCODE_A, kCapsLock, 0x1E41},
      {SDL_SCANCODE_A, S | kCapsLock, 0x1E61}, {SDL_SCANCODE_A, C, 0x1E01},
      {SDL_SCANCODE_A, A, 0x1E00},         {SDL_SCANCODE_1, kCapsLock, 0x0231},
      {SDL_SCANCODE_1, S, 0x0221},         {SDL_SCANCODE_2, C, 0x0300},
      {SDL_SCANCODE_SPACE, 0, 0x3920},     {SDL_SCANCODE_PERIOD, 0, 0x342E},
      {SDL_SCANCODE_MINUS, 0, 0x0C2D},     {SDL_SCANCODE_SEMICOLON, S, 0x273A},
      {SDL_SCANCODE_UP, 0, 0x4800},        {SDL_SCANCODE_UP, S | kNumLock, 0x4800},
      {SDL_SCANCODE_LEFT, C, 0x7300},      {SDL_SCANCODE_DOWN, A, 0xA000},
      {SDL_SCANCODE_KP_8, 0, 0x4800},      {SDL_SCANCODE_KP_8, kNumLock, 0x4838},
      {SDL_SCANCODE_KP_8, S | kNumLock, 0x4800}, {SDL_SCANCODE_KP_8, S, 0x4838},
      {SDL_SCANCODE_KP_PERIOD, kNumLock, 0x532E}, {SDL_SCANCODE_KP_0, 0, 0x5200},
      {SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},  {SDL_SCANCODE_KP_PLUS, 0, 0x4E2B},
      {SDL_SCANCODE_KP_MULTIPLY, 0, 0x372A}, {SDL_SCANCODE_KP_DIVIDE, 0, 0x352F},
      {SDL_SCANCODE_HOME, 0, 0x4700},      {SDL_SCANCODE_END, 0, 0x4F00},
      {SDL_SCANCODE_PAGEUP, 0, 0x4900},    {SDL_SCANCODE_PAGEDOWN, 0, 0x5100},
      {SDL_SCANCODE_INSERT, 0, 0x5200},    {SDL_SCANCODE_DELETE, 0, 0x5300},
      {SDL_SCANCODE_LSHIFT, S, 0},         {SDL_SCANCODE_PRINTSCREEN, 0, 0},
      {SDL_SCANCODE_SEMICOLON, C, 0},  // no Ctrl code on the PC
  };
  for (const auto& c : cases)
    EXPECT_EQ(hostKeyWord(c.key, c.mods), c.word)
        << SDL_GetScancodeName(c.key) << " mods " << c.mods;
}

// The headless key scripts speak through the virtual PC's own key helpers;
// a window must produce the same words for the same keys.
TEST(KeyTable, AgreesWithTheVirtualKeyboard) {
  const unsigned modSets[] = {0, S, C, A};
  for (int n = 1; n <= 12; ++n)
    for (unsigned m : modSets)
      EXPECT_EQ(hostKeyWord(SDL_Scancode(SDL_SCANCODE_F1 + n - 1), m), pc::functionKeyWord(n, m))
          << "F" << n << " mods " << m;

  const std::pair<SDL_Scancode, uint8_t> special[] = {
      {SDL_SCANCODE_RETURN, pc::scan::kEnter}, {SDL_SCANCODE_TAB, pc::scan::kTab},
      {SDL_SCANCODE_ESCAPE, pc::scan::kEsc},   {SDL_SCANCODE_BACKSPACE, pc::scan::kBackspace},
      {SDL_SCANCODE_SPACE, pc::scan::kSpace},  {SDL_SCANCODE_HOME, pc::scan::kHome},
      {SDL_SCANCODE_UP, pc::scan::kUp},        {SDL_SCANCODE_PAGEUP, pc::scan::kPgUp},
      {SDL_SCANCODE_LEFT, pc::scan::kLeft},    {SDL_SCANCODE_RIGHT, pc::scan::kRight},
      {SDL_SCANCODE_END, pc::scan::kEnd},      {SDL_SCANCODE_DOWN, pc::scan::kDown},
      {SDL_SCANCODE_PAGEDOWN, pc::scan::kPgDn}, {SDL_SCANCODE_INSERT, pc::scan::kIns},
      {SDL_SCANCODE_DELETE, pc::scan::kDel},
  };
  for (const auto& [key, scan] : special)
    for (unsigned m : modSets)
      EXPECT_EQ(hostKeyWord(key, m), pc::specialKeyWord(scan, m))
          << SDL_GetScancodeName(key) << " mods " << m;

  // Every printable character of the US keyboard, and Ctrl/Alt with letters
  // and digits.
  for (int k = SDL_SCANCODE_A; k <= SDL_SCANCODE_SLASH; ++k) {
    const host::KeyRow* row = host::findKey(SDL_Scancode(k));
    if (!row || (row->kind != host::KeyKind::Letter && row->kind != host::KeyKind::Text)) continue;
    for (unsigned m : {0u, S}) {
      const uint16_t w = host::keyWord(*row, m);
      EXPECT_EQ(pc::asciiKeyWord(char(w & 0xFF)).value_or(0), w) << row->code;
    }
    const char c = char(host::keyWord(*row, 0) & 0xFF);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      for (unsigned m : {C, A}) {
        const uint16_t want = pc::ctrlAltKeyWord(c, m);
        EXPECT_EQ(host::keyWord(*row, m), want) << c << " mods " << m;
      }
  }
}

// Feeds events as SDL sends them: the key, then the text the layout made.
struct Typist {
  host::KeyTranslator t;
  std::vector<uint16_t> words;
  host::WindowKey key(SDL_Scancode k, uint16_t sdlMods = 0, const char* text = nullptr,
                      bool repeat = false) {
    host::WindowKey a = t.keyDown(k, sdlMods, repeat, words);
    if (text) t.textInput(text, words);
    return a;
  }
};

TEST(KeyTranslator, CharactersFollowTheLayout) {
  Typist ty;
  ty.key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  ty.key(SDL_SCANCODE_A, KMOD_LSHIFT, "A");  // US: Shift+A
  ty.key(SDL_SCANCODE_Y, 0, "z");            // German: the key beside T types z
  ty.key(SDL_SCANCODE_APOSTROPHE, 0);        // a dead accent: no text of its own
  ty.key(SDL_SCANCODE_E, 0, "\xC3\xA9");     // ... then e makes é (82h)
  ty.key(SDL_SCANCODE_Q, KMOD_MODE, "@");    // AltGr+Q on a German keyboard
  ty.key(SDL_SCANCODE_E, 0, "\xE2\x82\xAC"); // the euro sign: not in the PC set
  ty.key(SDL_SCANCODE_SPACE, 0, " ");
  EXPECT_EQ(ty.words, (std::vector<uint16_t>{0x1E41, 0x157A, 0x1282, 0x1040, 0x3920}));
}

TEST(KeyTranslator, TextWithoutItsKeyAndKeysWithoutText) {
  Typist ty;
  ty.t.textInput("a\xC3\xBC", ty.words);  // an input method commits "aü"
  ty.key(SDL_SCANCODE_RETURN);
  ty.key(SDL_SCANCODE_C, KMOD_LCTRL);            // Ctrl+C is the program's key
  ty.key(SDL_SCANCODE_X, KMOD_LALT, "x");        // Alt+X; the host's "x" is no key
  ty.key(SDL_SCANCODE_KP_7, KMOD_NUM, "7");      // keypad digit once, as 4737h
  ty.key(SDL_SCANCODE_KP_7, 0);                  // without Num Lock: Home
  ty.key(SDL_SCANCODE_F1);
  ty.key(SDL_SCANCODE_F1, 0, nullptr, true);     // held down: auto-repeat
  EXPECT_EQ(ty.words, (std::vector<uint16_t>{0x1E61, 0x0081, 0x1C0D, 0x2E03, 0x2D00, 0x4737,
                                              0x4700, 0x3B00, 0x3B00}));
}

TEST(KeyTranslator, WindowKeysNeverReachTheProgram) {
  Typist ty;
  EXPECT_EQ(ty.key(SDL_SCANCODE_F11), host::WindowKey::Fullscreen);
  EXPECT_EQ(ty.key(SDL_SCANCODE_RETURN, KMOD_LALT), host::WindowKey::Fullscreen);
  EXPECT_EQ(ty.key(SDL_SCANCODE_KP_ENTER, KMOD_RALT), host::WindowKey::Fullscreen);
  EXPECT_EQ(ty.key(SDL_SCANCODE_F12, KMOD_LSHIFT), host::WindowKey::Screenshot);
  // Held down they act once, and whatever text the host adds is dropped.
  EXPECT_EQ(ty.key(SDL_SCANCODE_F11, 0, "x", true), host::WindowKey::None);
  EXPECT_TRUE(ty.words.empty());
  // The keys next to them are the program's.
  EXPECT_EQ(ty.key(SDL_SCANCODE_F10), host::WindowKey::None);
  EXPECT_EQ(ty.key(SDL_SCANCODE_RETURN, KMOD_LCTRL), host::WindowKey::None);
  EXPECT_EQ(ty.words, (std::vector<uint16_t>{0x4400, 0x1C0A}));
}

TEST(KeyTable, UnicodeToPcCharacters) {
  EXPECT_EQ(host::unicodeToCp437(U'A'), 0x41);
  EXPECT_EQ(host::unicodeToCp437(U'\u00E9'), 0x82);  // é
  EXPECT_EQ(host::unicodeToCp437(U'\u00DF'), 0xE1);  // ß
  EXPECT_EQ(host::unicodeToCp437(U'\u00B0'), 0xF8);  // °
  EXPECT_FALSE(host::unicodeToCp437(U'\u20AC'));     // €
  EXPECT_FALSE(host::unicodeToCp437(U'\u263A'));     // the smiley of code 1: not typed
  EXPECT_FALSE(host::unicodeToCp437(U'\t'));
}

}  // namespace
