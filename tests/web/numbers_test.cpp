// SPDX-License-Identifier: MIT
// Numbers in links are the render command's, in the page as natively: the
// shortest text that reads back bit for bit, and strict decimal read back.
// (Natively, tests/params holds both directions against the standard
// library's own, which the page's build has not.)
#include <gtest/gtest.h>

#include <cstring>

#include "params/decimal.h"

namespace {

TEST(LinkNumbers, ShortestTextAndBackAreTheSameInThePageAsNatively) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0x1.3333333333334p-2, "0.30000000000000004"},
      {0x0.0000000000001p-1022, "5e-324"},
      {0x1p-1022, "2.2250738585072014e-308"},
      {0x1.fffffffffffffp+1023, "1.7976931348623157e+308"},
      {0x1.86ap+16, "1e+05"},
      {0x1.4f8b588e368f1p-17, "1e-05"},
      {0x1.1c37937e08p+53, "1e+16"},
      {0x1.b1ae4d6e2ef5p+69, "1e+21"},
      {0x1.0f0cf064dd592p+73, "1e+22"},
      {0x1.0624dd2f1a9fcp-10, "0.001"},
      {0x1.a36e2eb1c432dp-14, "1e-04"},
      {0x1.e24p+16, "123456"},
      {0x1.8414f03e224f9p+57, "218470626061754144"},
      {0x1.7a5e353f7ced9p-1, "0.739"},
      {0x1.78638c9752978p+0, "1.470269"},
      {0x1p+11, "2048"},
      {0x1.7e43c8800759cp+996, "1e+300"},
      {0x1p-1000, "9.332636185032189e-302"},
      {0x1p+100, "1.2676506002282294e+30"},
      {0x1.52d02c7e14af5p+76, "9.999999999999997e+22"},
      {0x1.52d02c7e14af6p+76, "1e+23"},
      {0x1p+53, "9007199254740992"},
      {-0x1.0c6f7a0b5ed8dp-22, "-2.5e-07"},
      {0x1.1666666666666p+2, "4.35"},
      {0x1.5555555555555p-2, "0.3333333333333333"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zx::shortest(c.value), c.text) << c.text;
    double back = 0;
    ASSERT_TRUE(zx::parsereal(c.text, back)) << c.text;
    EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << c.text;
  }
  double v = 0;
  for (const char* bad : {"1e-400", "1e999", "0x10", " 1", "1 ", "inf", "nan", "+-1", "1e", ""})
    EXPECT_FALSE(zx::parsereal(bad, v)) << "'" << bad << "'";
  ASSERT_TRUE(zx::parsereal("3e-324", v));
  EXPECT_EQ(v, 5e-324);
}

}  // namespace
