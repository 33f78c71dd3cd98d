// SPDX-License-Identifier: MIT
// Key scripts of the headless back end.
#include "host/headless/script.h"

#include <gtest/gtest.h>

namespace {

// A key word holds the scan code in its high byte and the character in its low byte: Enter is 1Ch
// with 0Dh, and F1, which has no character, is 3B00h.
TEST(ScriptTest, NamedKeys) {
  const struct {
    const char* name;
    uint16_t word;
  } cases[] = {
      {"Enter", 0x1C0D}, {"Tab", 0x0F09},  {"Esc", 0x011B},   {"Bksp", 0x0E08}, {"Space", 0x3920},
      {"Lt", 0x333C},    {"Gt", 0x343E},   {"Hash", 0x0423},  {"F1", 0x3B00},   {"F7", 0x4100},
      {"F10", 0x4400},   {"S-F1", 0x5400}, {"C-F1", 0x5E00},  {"A-F1", 0x6800}, {"S-F10", 0x5D00},
      {"Up", 0x4800},    {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00}, {"enter", 0x1C0D},
      {"C-a", 0x1E01},   {"A-x", 0x2D00},
  };
  for (const auto& c : cases) EXPECT_EQ(host::namedKeyWord(c.name), c.word) << c.name;
  // The result 0 stands for a name that is no key. A modifier prefix with nothing after it fails,
  // and so does a key name with a dash left over.
  for (const char* bad : {"F0", "F13", "X-F1", "Foo", "", "S-", "Lt-"}) EXPECT_EQ(host::namedKeyWord(bad), 0) << bad;
}

TEST(ScriptTest, TextWhitespaceCommentsAndDirectives) {
  const host::ScriptResult r = host::parseKeyScript(
      "aB 1\n"
      "  # a comment <Nope>\n"
      "<Enter>\t<poll 3><F5> <snap out.png> <key 0x4100>\n");
  ASSERT_EQ(r.error, "");
  const host::KeyScript& k = r.script;
  // Blanks and line ends add no key, and the comment swallows <Nope>, which would otherwise be an
  // unknown name. That leaves a, B, 1, Enter, F5 and the raw word.
  EXPECT_EQ(k.keys, (std::vector<uint16_t>{0x1E61, 0x3042, 0x0231, 0x1C0D, 0x3F00, 0x4100}));
  EXPECT_EQ(k.pollOf(3), 0u);
  EXPECT_EQ(k.pollOf(4), 3u);  // only the key right after it
  EXPECT_EQ(k.pollOf(5), 0u);
  ASSERT_EQ(k.snaps.size(), 1u);
  EXPECT_EQ(k.snaps[0].file, "out.png");
  // An index into keys: five keys come before the snap, so it falls just ahead of keys[5], the
  // 4100h.
  EXPECT_EQ(k.snaps[0].beforeKey, 5u);
  EXPECT_EQ(k.snaps[0].line, 3);
}

TEST(ScriptTest, ErrorsNameTheLine) {
  const struct {
    const char* text;
    const char* fragment;
  } cases[] = {
      {"ab\n<Foo>", "line 2: unknown key name <Foo>"},
      {"<Enter", "line 1: '<' without a closing '>'"},
      {"<poll 0>a", "<poll N>"},
      {"<poll x>a", "<poll N>"},
      {"<snap>", "<snap FILE>"},
      {"\x01", "is not a key"},
      {"\xC3\xA9", "is not a key"},
      {"<poll  +5>a", "<poll N>"},
      {"<key -1>", "<key N>"},
  };
  for (const auto& c : cases) {
    const host::ScriptResult r = host::parseKeyScript(c.text);
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    // A failed parse hands back no partial script, even when keys came before the error, as "ab"
    // does in the first case.
    EXPECT_TRUE(r.script.keys.empty() && r.script.snaps.empty());
  }
}

}  // namespace
