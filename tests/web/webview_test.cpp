// Picture links: the query read with the render command's names, defaults
// and corrections, written back so that it reads as the same picture.
#include "main/webview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::web::parseView;
using host::web::PictureParams;
using host::web::viewQuery;

bool same(const PictureParams& a, const PictureParams& b) {
  return a.xcorner == b.xcorner && a.xside == b.xside && a.ycorner == b.ycorner && a.yside == b.yside &&
         a.h == b.h && a.p == b.p && a.iterations == b.iterations && a.circle == b.circle && a.icx == b.icx &&
         a.icy == b.icy && a.icr == b.icr && a.tsx == b.tsx && a.tsy == b.tsy && a.tsr == b.tsr &&
         a.palette == b.palette && a.width == b.width && a.height == b.height;
}

TEST(PictureLinks, EmptyIsTheDefaultsAndEveryQueryReadsBackTheSame) {
  PictureParams pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("", pp, notes), "");
  EXPECT_TRUE(same(pp, host::web::defaultParams()));
  EXPECT_TRUE(notes.empty());
  for (const char* q : {"", "h=0.1&p=0.30000000000000004&coloring=circle&palette=e&size=1x7",
                        "xcorner=-1.5&xside=0.001&iterations=2048&tsr=0", "icx=2.25&icy=0.125&icr=0.5"}) {
    ASSERT_EQ(parseView(q, pp, notes), "") << q;
    PictureParams again;
    ASSERT_EQ(parseView(viewQuery(pp), again, notes), "") << viewQuery(pp);
    EXPECT_TRUE(same(pp, again)) << q << " -> " << viewQuery(pp);
  }
}

TEST(PictureLinks, OutOfRangeValuesAreCorrectedAndSaid) {
  PictureParams pp;
  std::vector<std::string> notes;
  ASSERT_EQ(parseView("h=2&iterations=0&xside=-3&icr=%2B0.7", pp, notes), "");
  EXPECT_EQ(pp.h, 1);
  EXPECT_EQ(pp.iterations, 1);
  EXPECT_EQ(pp.xside, 1);  // a side not above 0 becomes 1
  EXPECT_EQ(pp.icr, 0.5);
  EXPECT_EQ(notes, (std::vector<std::string>{"h 2 corrected to 1", "iterations 0 corrected to 1",
                                             "xside -3 corrected to 1", "icr +0.7 corrected to 0.5"}));
}

TEST(PictureLinks, BadInputIsOneLine) {
  struct Case {
    const char* query;
    const char* error;
  };
  const Case cases[] = {
      {"hh=1", "unknown parameter \"hh\""},
      {"h=abc", "bad value for h: \"abc\""},
      {"h=", "bad value for h: \"\""},
      {"h=nan", "bad value for h: \"nan\""},
      {"h=1e999", "bad value for h: \"1e999\""},
      {"coloring=red", "bad value for coloring: \"red\" (zmag or circle)"},
      {"palette=f", "bad value for palette: \"f\" (a to e)"},
      {"size=640", "bad value for size: \"640\" (WIDTHxHEIGHT)"},
      {"size=640x480x2", "bad value for size: \"640x480x2\" (WIDTHxHEIGHT)"},
      {"size=0x480", "size 0x480 out of range (1 to 4096 each way in the page)"},
      {"size=5000x10", "size 5000x10 out of range (1 to 4096 each way in the page)"},
  };
  for (const Case& c : cases) {
    PictureParams pp;
    std::vector<std::string> notes;
    EXPECT_EQ(parseView(c.query, pp, notes), c.error) << c.query;
  }
}

// The same rule as the render command's, so a link and a render of the same
// parameters are the same picture.
TEST(PictureLinks, TheTargetSetIsOnWithTheCircleWhenItsPointAndRadiusAreAboveZero) {
  PictureParams pp = host::web::defaultParams();
  EXPECT_FALSE(host::web::descriptionOf(pp).target) << "Z-mag";
  pp.circle = true;
  EXPECT_TRUE(host::web::descriptionOf(pp).target);
  pp.tsr = 0;
  EXPECT_FALSE(host::web::descriptionOf(pp).target);
}

}  // namespace
