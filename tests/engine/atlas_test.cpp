// SPDX-License-Identifier: MIT
// The atlas: every vector path, thread count and band gives the plain
// loop's cells bit for bit, and its closed forms are the fixed point's.
#include "zorpinex/atlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace zx::atlas;
using zx::render::Path;

// A small atlas over the unit square that holds all four zones, with runs
// short enough for a test.
AtlasDescription small(int w, int h) {
  AtlasDescription s;
  s.width = w;
  s.height = h;
  s.starts = defaultstarts();
  s.transient = 300;
  s.measure = 400;
  return s;
}

bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectsame(const Cell& a, const Cell& b, int i, int j) {
  EXPECT_EQ(a.zone, b.zone) << i << "," << j;
  EXPECT_EQ(a.period, b.period) << i << "," << j;
  EXPECT_EQ(0, std::memcmp(a.fate, b.fate, sizeof a.fate)) << i << "," << j;
  EXPECT_EQ(0, std::memcmp(a.periodof, b.periodof, sizeof a.periodof)) << i << "," << j;
  EXPECT_TRUE(samebits(a.escape, b.escape)) << i << "," << j;
  EXPECT_TRUE(samebits(a.lyapunov, b.lyapunov)) << i << "," << j << ": " << a.lyapunov << " " << b.lyapunov;
  EXPECT_TRUE(samebits(a.rotation, b.rotation)) << i << "," << j << ": " << a.rotation << " " << b.rotation;
  EXPECT_TRUE(samebits(a.multiplier, b.multiplier)) << i << "," << j;
}

std::vector<Cell> rows(const AtlasDescription& s, Path path, int threads, size_t bandbytes,
                       zx::render::RowRange range = {}) {
  std::vector<Cell> out;
  zx::render::RenderSettings rs;
  rs.threads = threads;
  rs.path = path;
  const auto o = renderatlas(
      s, rs, [&](const Cell* row) { out.insert(out.end(), row, row + s.width); }, {}, bandbytes, range);
  EXPECT_EQ(o.status, Status::done);
  return out;
}

std::vector<Cell> plaincells(const AtlasDescription& s) {
  std::vector<Cell> plain;
  for (int j = 0; j < s.height; ++j)
    for (int i = 0; i < s.width; ++i) plain.push_back(plaincell(s, cellh(s, i), cellp(s, j)));
  return plain;
}

TEST(AtlasTest, EveryPathThreadCountAndBandGivesThePlainCells) {
  const AtlasDescription s = small(29, 23);
  const std::vector<Cell> plain = plaincells(s);
  int zones[5] = {};
  for (const Cell& c : plain) ++zones[c.zone];
  for (int z = 1; z <= 4; ++z) EXPECT_GT(zones[z], 0) << "zone " << z << " is in the fixture";

  const struct {
    Path path;
    int threads;
    size_t bandbytes;
  } cases[] = {
      {Path::scalar, 1, zx::render::kBandBytes}, {Path::sse2, 3, sizeof(Cell) * 29 * 4},
      {Path::avx2, 4, sizeof(Cell) * 29}, {Path::simd128, 2, sizeof(Cell) * 29 * 7},
      {Path::avx512, 3, sizeof(Cell) * 29 * 2},
      {zx::render::fastestpath(), 7, zx::render::kBandBytes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zx::render::pathname(c.path));
    const std::vector<Cell> got = rows(s, c.path, c.threads, c.bandbytes);
    ASSERT_EQ(got.size(), plain.size());
    for (size_t k = 0; k < got.size(); ++k) expectsame(got[k], plain[k], int(k % 29), int(k / 29));
  }
}

// The vector paths look for each orbit's return in lanes of their own,
// blocks of orbits side by side; the plain cells look one cell at a time.
TEST(AtlasTest, TheReturnSearchInLanesFindsThePlainPeriods) {
  AtlasDescription tongue = small(13, 11);  // about the 1/24 tongue's tip, with periods up to 222
  tongue.hmin = 0.21;
  tongue.hmax = 0.31;
  tongue.pmin = 0.21;
  tongue.pmax = 0.31;
  tongue.transient = 1500;
  tongue.maxperiod = kMaxPeriod;
  AtlasDescription once = small(13, 11);  // a single step searched
  once.maxperiod = 1;
  once.transient = 0;
  AtlasDescription odd = small(7, 5);  // starts that are not numbers, or sit on (1, 1), or escape at once
  odd.starts.push_back({NAN, 1.0});
  odd.starts.push_back({1.0, 1.0});
  odd.starts.push_back({1e300, 2.0});
  for (const AtlasDescription& s : {tongue, once, odd}) {
    const std::vector<Cell> plain = plaincells(s);
    for (Path path : {Path::sse2, Path::avx2, Path::avx512, Path::simd128}) {
      SCOPED_TRACE(zx::render::pathname(path));
      const std::vector<Cell> got = rows(s, path, 2, zx::render::kBandBytes);
      ASSERT_EQ(got.size(), plain.size());
      for (size_t k = 0; k < got.size(); ++k)
        expectsame(got[k], plain[k], int(k % size_t(s.width)), int(k / size_t(s.width)));
    }
  }
}

TEST(AtlasTest, ARangeOfRowsIsThoseRowsOfTheWholeAtlas) {
  const AtlasDescription s = small(17, 19);
  const std::vector<Cell> whole = rows(s, zx::render::fastestpath(), 3, sizeof(Cell) * 17 * 3);
  for (const auto& [top, count] : {std::pair{0, 7}, {7, 6}, {13, 0}}) {
    const std::vector<Cell> part = rows(s, zx::render::fastestpath(), 2, sizeof(Cell) * 17 * 2, {top, count});
    ASSERT_EQ(part.size(), size_t(count ? count : 19 - top) * 17);
    for (size_t k = 0; k < part.size(); ++k) expectsame(part[k], whole[size_t(top) * 17 + k], int(k % 17), top);
  }
}

TEST(AtlasTest, AnAtlasThatCannotBeComputedIsRefused) {
  auto with = [](auto change) {
    AtlasDescription s = small(4, 4);
    change(s);
    return s;
  };
  const AtlasDescription bad[] = {
      with([](AtlasDescription& s) { s.width = 0; }),
      with([](AtlasDescription& s) { s.height = zx::render::kMaxSide + 1; }),
      with([](AtlasDescription& s) { s.starts.clear(); }),
      with([](AtlasDescription& s) { s.starts.resize(kMaxStarts + 1); }),
      with([](AtlasDescription& s) { s.measure = 0; }),
      with([](AtlasDescription& s) { s.transient = -1; }),
      with([](AtlasDescription& s) { s.maxperiod = 0; }),
      with([](AtlasDescription& s) { s.hmax = NAN; }),
  };
  for (const AtlasDescription& s : bad) {
    bool called = false;
    EXPECT_EQ(renderatlas(s, {}, [&](const Cell*) { called = true; }).status, Status::badsize);
    EXPECT_FALSE(called);
  }
}

TEST(AtlasTest, TheClosedFormsAreTheFixedPointsMultipliers) {
  // On the curve the multipliers have modulus one, and their angle is the
  // tongue's rotation at its tip.
  for (double p = 0.05; p <= 1.0; p += 0.05) EXPECT_NEAR(multiplier(curveh(p), p), 1.0, 1e-15) << p;
  for (int q = 7; q <= 12; ++q) {
    const Tip t = tongue(1, q);
    EXPECT_NEAR(multiplier(t.h, t.p), 1.0, 1e-15) << q;
    EXPECT_NEAR(angle(t.h, t.p), 2 * M_PI / q, 1e-14) << q;
  }
  EXPECT_NEAR(tongue(1, 8).h, 0.70711, 1e-5);
  EXPECT_NEAR(tongue(1, 8).p, 0.82843, 1e-5);
  EXPECT_DOUBLE_EQ(curveh(1), 0.8);
  // Euler (p = 0) and Heun (h = p) never attract.
  for (double h = 0.05; h <= 1.0; h += 0.05) {
    EXPECT_GT(multiplier(h, 0), 1) << h;
    EXPECT_GT(multiplier(h, h), 1) << h;
  }
}

}  // namespace
