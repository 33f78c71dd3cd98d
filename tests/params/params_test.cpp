// The parameter set's start values, defaults and enforced ranges.
#include "params/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

TEST(ParamsTest, EveryVariableStartsAtZero) {
  zx::resetprogramstate();
  EXPECT_EQ(zx::coloring, 0);
  EXPECT_EQ(zx::targetflag, 0);
  EXPECT_EQ(zx::helpflag, 0);
  EXPECT_EQ(zx::x, 0.0);
  EXPECT_EQ(zx::y, 0.0);
  EXPECT_EQ(zx::font, pc::FarPtr{});
}

TEST(ParamsTest, DefaultsGiveTheExamplePicture) {
  EXPECT_EQ(zx::clampxcorner(zx::defaults::kXcorner), 0.0);
  EXPECT_EQ(zx::clampxside(zx::defaults::kXside), 6.0);
  EXPECT_EQ(zx::clampycorner(zx::defaults::kYcorner), 0.0);
  EXPECT_EQ(zx::clampyside(zx::defaults::kYside), 4.5);
  EXPECT_EQ(zx::clampstep(zx::defaults::kH), 0.739);
  EXPECT_EQ(zx::iterationsfrom(zx::defaults::kIter), 256);
}

TEST(ParamsTest, IterationLimitIsTruncatedAndClamped) {
  const struct {
    double typed;
    int want;
  } cases[] = {{0, 1},       {-5, 1},      {0.9, 1},        {1, 1},      {1.9, 1},  {256.99, 256},
               {2048, 2048}, {2048.7, 2048}, {2049, 2048}, {1e300, 2048}, {4294967296.0 + 5, 2048},
               {-1e300, 1}};
  for (const auto& c : cases) EXPECT_EQ(zx::iterationsfrom(c.typed), c.want) << c.typed;
}

TEST(ParamsTest, RangesOfTheOtherFields) {
  const struct {
    double (*clamp)(double);
    double typed, want;
  } cases[] = {
      {zx::clampxside, -3, 1.0},   {zx::clampxside, 0, 1.0},     {zx::clampxside, 17, 16},
      {zx::clampyside, 0, 1.0},    {zx::clampyside, 12.5, 12},   {zx::clampxcorner, -9, -8},
      {zx::clampxcorner, 8.5, 8},  {zx::clampycorner, -6.1, -6}, {zx::clampycorner, 7, 6},
      {zx::clampstep, 1.5, 1},     {zx::clampstep, -0.2, 0},     {zx::clamppoint, 3.2, 3},
      {zx::clamppoint, -1, 0},     {zx::clampradius, 0.6, 0.5},  {zx::clampradius, -0.1, 0},
      {zx::clampradius, 0.206155, 0.206155},
  };
  for (const auto& c : cases) EXPECT_EQ(c.clamp(c.typed), c.want) << c.typed;
}

}  // namespace

// A typed -0 comes out of every clamp as 0, so it prints in the eight cells
// the form and the panels hold ("0.000000", not "-0.000000").
TEST(ParamsTest, MinusZeroBecomesZero) {
  for (double (*clamp)(double) : {zx::clampxcorner, zx::clampycorner, zx::clampxside, zx::clampyside,
                                  zx::clampstep, zx::clamppoint, zx::clampradius}) {
    char s[32];
    std::snprintf(s, sizeof s, "%f", clamp(-0.0));
    EXPECT_STRNE(s, "-0.000000");
    EXPECT_FALSE(std::signbit(clamp(-0.0)));
  }
}
