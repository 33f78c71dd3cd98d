// Key scripts of the headless back end.
#include "host/headless/script.h"

#include <gtest/gtest.h>

namespace {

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
  for (const char* bad : {"F0", "F13", "X-F1", "Foo", "", "S-", "Lt-"}) EXPECT_EQ(host::namedKeyWord(bad), 0) << bad;
}

TEST(ScriptTest, TextWhitespaceCommentsAndDirectives) {
  const host::ScriptResult r = host::parseKeyScript(
      "aB 1\n"
      "  # a comment <Nope>\n"
      "<Enter>\t<poll 3><F5> <snap out.png> <key 0x4100>\n");
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.tokens.size(), 7u);
  EXPECT_EQ(r.tokens[0].word, 0x1E61);
  EXPECT_EQ(r.tokens[1].word, 0x3042);
  EXPECT_EQ(r.tokens[2].word, 0x0231);
  EXPECT_EQ(r.tokens[3].word, 0x1C0D);
  EXPECT_EQ(r.tokens[3].poll, 0u);
  EXPECT_EQ(r.tokens[4].word, 0x3F00);
  EXPECT_EQ(r.tokens[4].poll, 3u);  // only the key right after it
  EXPECT_EQ(r.tokens[5].kind, host::ScriptToken::Kind::Snap);
  EXPECT_EQ(r.tokens[5].file, "out.png");
  EXPECT_EQ(r.tokens[6].word, 0x4100);
  EXPECT_EQ(r.tokens[6].poll, 0u);
  EXPECT_EQ(r.tokens[6].line, 3);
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
  };
  for (const auto& c : cases) {
    const host::ScriptResult r = host::parseKeyScript(c.text);
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.text << " -> " << r.error;
    EXPECT_TRUE(r.tokens.empty());
  }
}

}  // namespace
