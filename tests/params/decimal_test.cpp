// SPDX-License-Identifier: MIT
// Numbers as the parameter set writes and reads them, held against the
// standard library's own shortest round trip and strict reading, which the
// page's build does not have: the same text on both sides, bit for bit.
#include "params/decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string tochars(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool fromchars(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DecimalTest, ShortestIsTheStandardLibrarysAndReadsBackBitForBit) {
  std::vector<double> values = {0.0, -0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.3,
                                0.1 + 0.2, 1e5, 1e-5, 1e15, 1e16, 1e21, 1e22, 0.001, 0.0001, 123456.0,
                                9007199254740993.0, 218470626061754144.0, 0.739, 1.470269, 2048, 1e300};
  // Powers of two and of ten with their neighbours: where the gaps change.
  for (int e = -1074; e <= 1023; e += 7) values.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; e += 3) {
    const double v = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, INFINITY)});
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    values.push_back(double(rng() % 100000) / double(1 + rng() % 1000));
  }
  for (double v : values) {
    const std::string s = zx::shortest(v);
    ASSERT_EQ(s, tochars(v)) << std::hexfloat << v;
    double back = 1;
    ASSERT_TRUE(zx::parsereal(s, back)) << s;
    EXPECT_TRUE(samebits(back, v)) << s;
  }
  EXPECT_EQ(zx::shortest(INFINITY), "inf");
  EXPECT_EQ(zx::shortest(-NAN), tochars(-NAN));
}

TEST(DecimalTest, ReadingTakesWhatStrictDecimalTakesAndNothingElse) {
  const char* const texts[] = {
      "0", "-0", "+0", "+1.5", "-.5e-2", ".5", "5.", "00.5", "1E5", "1e0001", "1e+05", "0e999999",
      "1e-400", "2e-324", "3e-324", "1e-310", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "1.7976931348623158e308", "1.7976931348623159e308", "1e99999999999999999999", "0e-99999999999999999999",
      "", "+", "-", ".", "e5", "1e", "1e+", "+-1", "--1", "1..2", "1e5.5", " 1", "1 ", "0x10", "inf", "nan",
      "infinity", "1_0", "1,5"};
  for (const char* t : texts) {
    double a = 1, b = 1;
    const bool ours = zx::parsereal(t, a), theirs = fromchars(t, b);
    EXPECT_EQ(ours, theirs) << "'" << t << "'";
    if (ours && theirs) {
      EXPECT_TRUE(samebits(a, b)) << t;
    }
  }
  // Every short text over the characters a number is made of.
  const char alphabet[] = "0123456789+-.eE x";
  std::mt19937_64 rng(11);
  for (int i = 0; i < 200000; ++i) {
    std::string t;
    for (int k = 1 + int(rng() % 8); k > 0; --k) t += alphabet[rng() % (sizeof alphabet - 1)];
    double a = 1, b = 1;
    const bool ours = zx::parsereal(t, a), theirs = fromchars(t, b);
    ASSERT_EQ(ours, theirs) << "'" << t << "'";
    if (ours) {
      ASSERT_TRUE(samebits(a, b)) << t;
    }
  }
}

TEST(DecimalTest, NumbersPastADoublesRangeAreStillNumbers) {
  // What strict decimal refuses only for its size reads as the end of the
  // line it lies on: an infinity, or 0, of its sign.
  const std::string digits401 = "1" + std::string(400, '0');
  const struct {
    std::string text;
    double v;
  } cases[] = {{"1e999", INFINITY},        {"-1e999", -INFINITY},       {digits401, INFINITY},
               {"-" + digits401, -INFINITY}, {"1e99999999999999999999", INFINITY},
               {"1e-400", 0.0},            {"-1e-400", -0.0},           {"0." + std::string(400, '0') + "1", 0.0},
               {"1e308", 1e308},           {"3e-324", 5e-324},          {"+0.5", 0.5}};
  for (const auto& c : cases) {
    double v = 7;
    ASSERT_TRUE(zx::parsedecimal(c.text, v)) << c.text;
    EXPECT_TRUE(samebits(v, c.v)) << c.text << " read as " << v;
  }
  // Its text is strict decimal's, whatever the size.
  for (const char* t : {"", "inf", "-inf", "nan", "1e", "0x10", " 1", "1 ", "64#junk", "1e999x", "+-1"}) {
    double v = 7;
    EXPECT_FALSE(zx::parsedecimal(t, v)) << "'" << t << "'";
    EXPECT_EQ(v, 7);
  }
}

TEST(DecimalTest, CountsAreWholeNumbersInTheirRange) {
  long v = -1;
  EXPECT_TRUE(zx::parsecount("+7", 0, 10, v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(zx::parsecount("0", 0, 10, v));
  for (const char* t : {"", "+", "-1", "11", "1.0", " 1", "1 ", "+-1", "0x1", "99999999999999999999"})
    EXPECT_FALSE(zx::parsecount(t, 0, 10, v)) << t;
}

}  // namespace
