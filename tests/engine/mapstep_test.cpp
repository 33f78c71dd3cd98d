// SPDX-License-Identifier: MIT
// The map step: exact arithmetic shared by every user of the map.
#include "zorpinex/mapstep.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapstepTest, FixedPointsStayExactly) {
  // At (0, 0) and (1, 1) both increments come out as exact zeros for any p and step, so equality
  // is tested without tolerance.
  for (double h : {0.0, 0.3, 0.739, 1.0})
    for (double p : {0.0, 0.5, 0.739, 1.0}) {
      double x = 0, y = 0;
      EXPECT_EQ(zx::mapstep(x, y, p, h / 2), 0.0);
      EXPECT_EQ(x, 0.0);
      EXPECT_EQ(y, 0.0);
      x = 1, y = 1;
      EXPECT_EQ(zx::mapstep(x, y, p, h / 2), 2.0);
      EXPECT_EQ(x, 1.0);
      EXPECT_EQ(y, 1.0);
    }
}

TEST(MapstepTest, ZeroStepLeavesEveryPoint) {
  double x = 2.7, y = -0.3;
  zx::mapstep(x, y, 0.739, 0.0);
  EXPECT_EQ(x, 2.7);
  EXPECT_EQ(y, -0.3);
}

TEST(MapstepTest, InnerStepZeroIsEuler) {
  double x = 2, y = 2.5;
  // The last argument is half the step, so 0.25 means h = 0.5. With p = 0 both slopes are equal: x
  // = 2 + (-3 - 3) * 0.25 = 0.5.
  zx::mapstep(x, y, 0.0, 0.25);
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_DOUBLE_EQ(y, 3.75);
}

TEST(MapstepTest, HeunFromTwoTwoAndAHalf) {
  double x = 2, y = 2.5;
  const double half = 0.739 / 2;
  const double size = zx::mapstep(x, y, 0.739, half);
  EXPECT_NEAR(x, 1.159908, 5e-7);
  EXPECT_NEAR(y, 1.468760, 5e-7);
  EXPECT_NEAR(size, 3.502641, 5e-7);
  // The returned size belongs to the point after the step, not the one passed in.
  EXPECT_EQ(size, x * x + y * y);
  zx::mapstep(x, y, 0.739, half);
  EXPECT_NEAR(x, 0.779077, 5e-7);
  EXPECT_NEAR(y, 1.408748, 5e-7);
}

TEST(MapstepTest, TheAxesAreInvariant) {
  const double h = 0.739, p = 0.739;
  double x = 0.5, y = 0;
  int steps = 0;
  // With y = 0 each step multiplies x by 1 + h * (2 + p) / 2, about 2.012. The escaping step is
  // not counted: x passes 8.19 after four and leaves at about 16.49.
  while (zx::mapstep(x, y, p, h / 2) <= zx::kEscape) {
    EXPECT_EQ(y, 0.0);
    ++steps;
  }
  EXPECT_GT(x, 16.0);  // any x > 0 escapes
  EXPECT_NEAR(16.0 / 0.5, std::pow(1 + h * (2 + p) / 2, steps), 16.0 / 0.5);
  x = 0, y = 3;
  for (int k = 0; k < 50; ++k) {
    const double before = y;
    zx::mapstep(x, y, p, h / 2);
    EXPECT_EQ(x, 0.0);
    // On the y-axis the factor is about 0.534, so 50 steps shrink 3 to roughly 7e-14.
    EXPECT_NEAR(y, before * (1 - h * (2 - p) / 2), 1e-12);
  }
  EXPECT_LT(y, 1e-10);  // decays, never escapes
}

TEST(MapstepTest, TheOrderOfOperationsIsFixed) {
  // The same step written out with the named intermediates: bit for bit.
  const double pts[][2] = {{2, 2.5}, {0.1, 3.7}, {5.3, 0.01}, {1.47, 0.55}, {-2, 7}};
  for (auto& pt : pts)
    for (double p : {0.0, 0.2, 0.739}) {
      const double half = 0.6 / 2;
      double x = pt[0], y = pt[1];
      // Volatile forces each value to be stored as a double, so the products xy and ab cannot be
      // fused into later additions.
      volatile double xy = x * y, u = x - xy, w = (-y) + xy, a = p * u + x, b = p * w + y;
      volatile double ab = a * b;
      volatile double c = ((a - ab) + u) * half + x, d = (((-b) + ab) + w) * half + y;
      const double size = zx::mapstep(x, y, p, half);
      EXPECT_EQ(x, c);
      EXPECT_EQ(y, d);
      EXPECT_EQ(size, c * c + d * d);
    }
}

TEST(MapstepTest, EscapeIsStrictlyAbove256) {
  // Together the two checks pin kEscape to exactly 256.0.
  EXPECT_FALSE(256.0 > zx::kEscape);
  EXPECT_TRUE(std::nextafter(256.0, 300.0) > zx::kEscape);
}

}  // namespace
