// SPDX-License-Identifier: MIT
// Picture links: the query read with the render command's names, defaults,
// corrections and words (the same table of values as its own tests), and
// written back so that it reads as the same picture.
#include "main/webview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/codec.h"
#include "parametercases.h"

namespace {

using host::web::parseView;
using host::web::viewQuery;

bool same(const zx::Parameters& a, const zx::Parameters& b) {
  for (const auto& n : zx::parameternames())
    if (zx::valuetext(a, n) != zx::valuetext(b, n)) return false;
  return true;
}

// Every byte but letters and digits as %xx, as a browser may send it.
std::string escapedall(const std::string& s) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  for (char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out += c;
    } else {
      out += '%';
      out += kHex[(unsigned char)c >> 4];
      out += kHex[(unsigned char)c & 15];
    }
  }
  return out;
}

TEST(PictureLinks, EveryValueReadsAsTheRenderCommandReadsIt) {
  for (const auto& c : zxtest::kValueCases) {
    const std::string name = c.name;
    for (const std::string& value : {std::string(c.value), escapedall(c.value)}) {
      const std::string query = name + "=" + value;
      zx::Parameters p;
      std::vector<std::string> notes;
      const std::string err = parseView(query, p, notes);
      EXPECT_EQ(err, c.error) << query;
      if (*c.error) continue;
      EXPECT_EQ(zx::valuetext(p, name == "mode" ? "size" : name), c.written) << query;
      EXPECT_EQ(notes, *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{}) << query;
    }
  }
}

TEST(PictureLinks, EmptyIsTheDefaultsAndEveryQueryReadsBackTheSame) {
  zx::Parameters pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("", pp, notes), "");
  EXPECT_TRUE(same(pp, zx::defaultparameters()));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(viewQuery(pp),
            "xcorner=0&xside=6&ycorner=0&yside=4.5&h=0.739&p=0.739&iterations=256&coloring=zmag&icx=1.470269&"
            "icy=0.549898&icr=0.206155&tsx=1.81179&tsy=2.242316&tsr=0.206155&palette=a&cycle=0&size=640x480");
  for (const char* q : {"", "h=0.1&p=0.30000000000000004&coloring=circle&palette=e&size=1x7",
                        "xcorner=-1.5&xside=0.001&iterations=2048&tsr=0", "icx=2.25&icy=0.125&icr=0.5",
                        "mode=13h&cycle=300&yside=1e-300"}) {
    ASSERT_EQ(parseView(q, pp, notes), "") << q;
    zx::Parameters again;
    ASSERT_EQ(parseView(viewQuery(pp), again, notes), "") << viewQuery(pp);
    EXPECT_TRUE(same(pp, again)) << q << " -> " << viewQuery(pp);
  }
}

TEST(PictureLinks, OutOfRangeValuesAreCorrectedAndSaidInTheFormsOrder) {
  zx::Parameters pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("h=2&iterations=0&xside=-3&icr=%2B0.7", pp, notes), "");
  EXPECT_EQ(pp.h, 1);
  EXPECT_EQ(pp.iterations, 1);
  EXPECT_EQ(pp.xside, 1);  // a side not above 0 becomes 1
  EXPECT_EQ(pp.icr, 0.5);
  EXPECT_EQ(notes, (std::vector<std::string>{"xside -3 is not above 0; using 1", "h 2 is above 1; using 1",
                                             "iterations 0 is below 1; using 1", "icr 0.7 is above 0.5; using 0.5"}));
}

TEST(PictureLinks, TheLinksOwnRulesAndBadInputInOneLine) {
  struct Case {
    const char* query;
    const char* error;
  };
  const Case cases[] = {
      {"hh=1", "unknown name 'hh'"},
      {"h", "h: '' is not a number"},
      {"h=+0.5&&h=0.25", ""},  // empty items are skipped; the last h counts
      {"size=640x480x2", "size: '640x480x2' is not WIDTHxHEIGHT with sides from 1 to 1000000"},
      {"size=5000x10", "size 5000x10 is over the page's limit of 4096"},
      {"mode=107h&size=4096x4096", "give size or mode, not both"},
  };
  for (const Case& c : cases) {
    zx::Parameters pp;
    std::vector<std::string> notes;
    EXPECT_EQ(parseView(c.query, pp, notes), c.error) << c.query;
  }
  zx::Parameters pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("h=+0.5&&h=0.25&size=4096x4096", pp, notes), "");
  EXPECT_EQ(pp.h, 0.25);
  EXPECT_EQ(pp.width, 4096);
}

// Whatever a link carries comes back in one short line: control
// characters as \xNN, a long name or value cut to its first 60 characters
// and its length.
TEST(PictureLinks, NamesAndValuesAreShownSafeAndShort) {
  const std::string a60(60, 'a'), a100k(100000, 'a');
  std::string e61;  // 61 two-byte characters
  for (int i = 0; i < 61; ++i) e61 += "\xC3\xA9";
  const struct {
    std::string query;
    std::string error;
  } cases[] = {
      {"h=" + a60, "h: '" + a60 + "' is not a number"},
      {"h=" + a60 + "b", "h: '" + a60 + "\u2026' (61 characters) is not a number"},
      {"h=" + a100k, "h: '" + a60 + "\u2026' (100000 characters) is not a number"},
      {"palette=" + e61, "palette: '" + e61.substr(0, 120) + "\u2026' (61 characters) is not one of the letters a to e"},
      {"h=%01%1B[2J%7F%0A", "h: '\\x01\\x1B[2J\\x7F\\x0A' is not a number"},
      {a100k + "=1", "unknown name '" + a60 + "\u2026' (100000 characters)"},
      {"%1B]0;x%07=1", "unknown name '\\x1B]0;x\\x07'"},
  };
  for (const auto& c : cases) {
    zx::Parameters pp;
    std::vector<std::string> notes;
    EXPECT_EQ(parseView(c.query, pp, notes), c.error) << c.query.substr(0, 80);
  }
}

// Seven values out of range at once: five corrections and the count of the
// rest; a name given thousands of times is still one correction.
TEST(PictureLinks, CorrectionsAreCappedWithTheirCount) {
  zx::Parameters pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("xcorner=-99&xside=-1&ycorner=-99&yside=-1&h=2&p=2&iterations=0", pp, notes), "");
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes[1], "xside -1 is not above 0; using 1");
  EXPECT_EQ(notes[5], "and 2 more values corrected");
  std::string repeated;
  while (repeated.size() < 100000) repeated += "h=2&";
  ASSERT_EQ(parseView(repeated, pp, notes), "");
  EXPECT_EQ(notes, std::vector<std::string>{"h 2 is above 1; using 1"});
}

}  // namespace
