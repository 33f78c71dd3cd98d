// SPDX-License-Identifier: MIT
// The tile scheme's arithmetic: a tile's rectangle, edges shared with its
// neighbours, the indices there are, the zoom where doubles give out, and
// the pyramid's order.
#include <gtest/gtest.h>

#include <cmath>

#include "cli/tiles/scheme.h"

namespace {

using namespace zx::tiles;

TEST(TileSchemeTest, TheRectangleIsTheRootCutIntoPowersOfTwoFromTheTop) {
  const Rect root{0, 6, 0, 4.5};
  struct Case {
    TileIndex t;
    Rect want;
  } cases[] = {
      {{0, 0, 0}, {0, 6, 0, 4.5}},
      {{1, 0, 0}, {0, 3, 2.25, 2.25}},  // y 0 is the top row
      {{1, 1, 1}, {3, 3, 0, 2.25}},
      {{2, 1, 3}, {1.5, 1.5, 0, 1.125}},
      {{2, 3, 0}, {4.5, 1.5, 3.375, 1.125}},
  };
  for (const auto& c : cases) {
    const Rect r = tilerect(root, c.t);
    EXPECT_EQ(r.left, c.want.left) << c.t.z << "/" << c.t.x << "/" << c.t.y;
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.bottom, c.want.bottom);
    EXPECT_EQ(r.height, c.want.height);
  }
}

TEST(TileSchemeTest, EdgesAreTheRootsFormulaAndNeighboursShareThem) {
  // Sides that no power of two divides exactly in decimal.
  const Rect root{-0.7, 0.3, 0.1, 1.9};
  for (int z : {1, 5, 9}) {
    const long long n = 1LL << z;
    for (long long i = 0; i < n; ++i) {
      const Rect r = tilerect(root, {z, i, n - 1 - i});
      EXPECT_EQ(r.left, root.left + double(i) * root.width / double(n));
      EXPECT_EQ(r.width, root.width / double(n));
      EXPECT_EQ(r.bottom, root.bottom + double(i) * root.height / double(n));
      if (i + 1 < n) {
        EXPECT_EQ(tileright(root, {z, i, 0}), tilerect(root, {z, i + 1, 0}).left);
        EXPECT_EQ(tiletop(root, {z, 0, i + 1}), tilerect(root, {z, 0, i}).bottom);
      }
    }
    EXPECT_EQ(tiletop(root, {z, 0, 0}), root.bottom + root.height);
  }
}

TEST(TileSchemeTest, OnlyIndicesOfTheZoomExist) {
  EXPECT_EQ(checkindex({0, 0, 0}), "");
  EXPECT_EQ(checkindex({kMaxZoom, (1LL << kMaxZoom) - 1, 0}), "");
  EXPECT_EQ(checkindex({2, 3, 3}), "");
  EXPECT_EQ(checkindex({-1, 0, 0}), "zoom -1 is not from 0 to 60");
  EXPECT_EQ(checkindex({61, 0, 0}), "zoom 61 is not from 0 to 60");
  EXPECT_EQ(checkindex({2, 4, 0}), "x 4 is not from 0 to 3 (4 tiles at zoom 2)");
  EXPECT_EQ(checkindex({2, 0, -1}), "y -1 is not from 0 to 3 (4 tiles at zoom 2)");
}

TEST(TileSchemeTest, ZoomStopsWhereAPixelFallsBelowTheDigitsOfItsCoordinates) {
  const Rect root{0, 6, 0, 4.5};
  // Near x = 3 a pixel of 6 / 2^z / 256 stays above 3 * 2^-50 up to z = 42.
  auto middle = [&](int z) { return tilerect(root, {z, 1LL << (z - 1), 1LL << (z - 1)}); };
  EXPECT_EQ(checkdigits(middle(42), 42), "");
  EXPECT_NE(checkdigits(middle(43), 43), "");
  EXPECT_EQ(checkdigits(middle(43), 43).rfind("zoom 43 is past the digits of a double here", 0), 0u);
  // At the origin coordinates shrink with the tiles: every zoom is good.
  EXPECT_EQ(checkdigits(tilerect(root, {kMaxZoom, 0, (1LL << kMaxZoom) - 1}), kMaxZoom), "");
  // Either axis alone runs out.
  const Rect tall{0, 6, 1000, 1};
  EXPECT_NE(checkdigits(tilerect(tall, {40, 0, 0}), 40), "");
}

TEST(TileSchemeTest, ThePyramidCountsZoomByZoomRowByRow) {
  EXPECT_EQ(pyramidsize(0), 1);
  EXPECT_EQ(pyramidsize(2), 21);
  struct Case {
    long long k;
    TileIndex t;
  } cases[] = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {1, 1, 0}}, {3, {1, 0, 1}}, {5, {2, 0, 0}}, {20, {2, 3, 3}}};
  for (const auto& c : cases) {
    const TileIndex t = pyramidtile(c.k);
    EXPECT_EQ(t.z, c.t.z) << c.k;
    EXPECT_EQ(t.x, c.t.x) << c.k;
    EXPECT_EQ(t.y, c.t.y) << c.k;
  }
  long long k = 0;
  for (int z = 0; z <= 4; ++z)
    for (long long y = 0; y < (1LL << z); ++y)
      for (long long x = 0; x < (1LL << z); ++x, ++k) {
        const TileIndex t = pyramidtile(k);
        ASSERT_TRUE(t.z == z && t.x == x && t.y == y) << k;
      }
}

}  // namespace
