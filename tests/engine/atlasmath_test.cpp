// SPDX-License-Identifier: MIT
// The atlas against the map's own mathematics: the Jacobian at (1, 1) from
// the step itself, zone 1 exactly where the point attracts, its Lyapunov
// exponent, the circle's rotation at the curve, the tongues at their tips,
// the default example, and the help page's chart beside the atlas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/atlas/checks.h"
#include "host/png.h"
#include "images.h"
#include "screens/chart.h"

namespace {

using namespace zx::atlascheck;
using zx::atlas::Fate;
namespace za = zx::atlas;

const double kCases[][2] = {{0.1, 0.2}, {0.5, 0.5}, {0.739, 0.739}, {0.8, 1.0}, {0.3, 0.9}, {1.0, 0.05}};

TEST(AtlasMathTest, TheStepsJacobianAtTheFixedPointIsAScaledRotation) {
  for (const auto& [h, p] : kCases) {
    SCOPED_TRACE(testing::Message() << "h " << h << " p " << p);
    const Matrix m = differenced(h, p, 1, 1);
    // (1 - hp/2) I + h J, J the quarter turn.
    EXPECT_NEAR(m.a[0][0], 1 - h * p / 2, 1e-8);
    EXPECT_NEAR(m.a[1][1], 1 - h * p / 2, 1e-8);
    EXPECT_NEAR(m.a[0][1], -h, 1e-8);
    EXPECT_NEAR(m.a[1][0], h, 1e-8);
    const double det = m.a[0][0] * m.a[1][1] - m.a[0][1] * m.a[1][0];
    EXPECT_NEAR(za::multiplier(h, p), std::sqrt(det), 1e-8);
    EXPECT_NEAR(za::multiplier(h, p) * za::multiplier(h, p), (1 - h * p / 2) * (1 - h * p / 2) + h * h, 1e-15);
    EXPECT_NEAR(za::angle(h, p), std::atan2(m.a[1][0], m.a[0][0]), 1e-8);
  }
}

TEST(AtlasMathTest, OnTheCurveTheMultipliersTurnByTwiceTheArctangentOfHalfP) {
  for (double p = 0.02; p < 1.0; p += 0.07) {
    const double h = za::curveh(p);
    const Matrix m = differenced(h, p, 1, 1);
    EXPECT_NEAR(m.a[0][0] * m.a[1][1] - m.a[0][1] * m.a[1][0], 1.0, 1e-8) << p;
    EXPECT_NEAR(std::tan(za::angle(h, p) / 2), p / 2, 1e-13) << p;
    // Just inside the curve the point attracts, just outside it does not.
    EXPECT_LT(za::multiplier(h - 1e-6, p), 1) << p;
    EXPECT_GT(za::multiplier(h + 1e-6, p), 1) << p;
  }
  for (const auto& [k, q] : {std::pair{1, 7}, {1, 10}, {1, 12}, {2, 13}}) {
    const za::Tip t = za::tongue(k, q);
    EXPECT_NEAR(t.h, za::curveh(t.p), 1e-15) << k << "/" << q;
    EXPECT_NEAR(za::angle(t.h, t.p), 2 * M_PI * k / q, 1e-14) << k << "/" << q;
  }
}

// A 64 x 64 atlas of the unit square, computed once.
const std::vector<za::Cell>& unitsquare() {
  static const std::vector<za::Cell> cells = cellsof(square(64, 64));
  return cells;
}

TEST(AtlasMathTest, ZoneOneIsWhereThePointAttracts) {
  const auto& cells = unitsquare();
  ASSERT_EQ(cells.size(), 64u * 64u);
  int inside = 0;
  for (size_t k = 0; k < cells.size(); ++k) {
    const za::Cell& c = cells[k];
    const double h = (double(k % 64) + 0.5) / 64, p = 1 - (double(k / 64) + 0.5) / 64;
    EXPECT_NEAR(c.multiplier, za::multiplier(h, p), 1e-12);
    if (c.multiplier >= 1) {
      EXPECT_NE(c.zone, 1) << h << " " << p;
    } else if (1 - c.multiplier > 2e-3) {
      // No other attractor lives beside the point anywhere in the square.
      EXPECT_EQ(c.zone, 1) << h << " " << p;
      ++inside;
    }
  }
  EXPECT_GT(inside, 1500);
}

TEST(AtlasMathTest, SlowlyConvergingOrbitsAreTheFixedPoints) {
  // Orbits that close in on (1, 1) at a rotation near 1/q come back to
  // within a hair of themselves after q steps, and far orbits with a small
  // step spiral in for longer than the run: neither is another attractor.
  for (const auto& [h, p] : {std::pair{0.555, 0.635}, {0.495, 0.555}, {0.305, 0.355}, {0.005, 0.675},
                             {0.675, 0.805}, {0.1, 0.12}}) {
    const za::Cell c = za::plaincell(square(1, 1), h, p);
    EXPECT_EQ(c.zone, 1) << h << " " << p;
    EXPECT_EQ(c.period, 0) << h << " " << p;
    for (int k = 0; k < 8; ++k)
      EXPECT_TRUE(Fate(c.fate[k]) == Fate::point || Fate(c.fate[k]) == Fate::escapes) << h << " " << p << " " << k;
  }
}

TEST(AtlasMathTest, ZoneOnesExponentIsTheLogarithmOfTheMultiplier) {
  int checked = 0;
  for (const za::Cell& c : unitsquare())
    if (c.zone == 1 && 1 - c.multiplier >= 2e-3) {
      EXPECT_NEAR(c.lyapunov, std::log(c.multiplier), 1e-3);
      ++checked;
    }
  EXPECT_GT(checked, 1500);
}

TEST(AtlasMathTest, TheCirclesRotationTendsToTheMultipliersAngleAtTheCurve) {
  const double p = 0.9, hc = za::curveh(p), limit = za::angle(hc, p) / (2 * M_PI);
  auto a = square(1, 1);
  a.transient = a.measure = 20000;
  double before = 1;
  for (double d : {0.04, 0.01, 0.0025}) {
    const za::Cell c = za::plaincell(a, hc + d, p);
    EXPECT_EQ(c.zone, 2) << d;
    EXPECT_LT(std::fabs(c.rotation - limit), before) << d;
    before = std::fabs(c.rotation - limit);
  }
  EXPECT_LT(before, 5e-4);
}

TEST(AtlasMathTest, TheTonguesOfPeriodSevenToTwelveLieAlongTheCurveInTheOrderOfTheirTips) {
  double lastp = 0;
  for (int q = 12; q >= 7; --q) {
    SCOPED_TRACE(q);
    const za::Tip t = za::tongue(1, q);
    const Window w = around(256, t.h - 0.01, t.h + 0.12, t.p - 0.12, t.p + 0.01);
    const auto cells = cellsof(w.atlas());
    int found = 0;
    double nearest = INFINITY, nh = 0, np = 0;
    for (int j = 0; j < w.j1 - w.j0; ++j)
      for (int i = 0; i < w.i1 - w.i0; ++i) {
        const za::Cell& c = cells[size_t(j) * size_t(w.i1 - w.i0) + size_t(i)];
        if (!intongue(c, q)) continue;
        ++found;
        EXPECT_GT(c.multiplier, 1);
        if (c.multiplier < nearest) nearest = c.multiplier, nh = w.h(i), np = w.p(j);
      }
    EXPECT_GT(found, 20);
    EXPECT_LT(std::hypot(nh - t.h, np - t.p), 0.07);
    EXPECT_GT(np, lastp);
    lastp = np;
  }
}

TEST(AtlasMathTest, TheDefaultExampleHasOneInvariantCircle) {
  const za::Cell c = za::plaincell(square(1, 1), 0.739, 0.739);
  EXPECT_EQ(c.zone, 2);
  EXPECT_EQ(c.period, 0);
  const auto starts = za::defaultstarts();
  for (size_t k = 0; k < starts.size(); ++k) {
    const bool out = starts[k].x == 2.5 && starts[k].y == 0.5;
    EXPECT_EQ(Fate(c.fate[k]), out ? Fate::escapes : Fate::quasiperiodic) << k;
  }
  EXPECT_NEAR(c.rotation, 0.11823, 5e-4);
  EXPECT_NEAR(c.lyapunov, 0, 2e-3);
}

// The 16 colours of the help page.
constexpr uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(AtlasMathTest, TheChartAndTheAtlasSideBySide) {
  const auto cells = cellsof(square(100, 100));
  ASSERT_EQ(cells.size(), 100u * 100u);
  // The chart on the left, the atlas in the chart's zone colours on the
  // right, a white column between.
  pc::RgbImage image;
  image.width = 201;
  image.height = 100;
  image.pixels.assign(201 * 100, kColours[15]);
  int agree1 = 0, chart1 = 0, agree4 = 0, chart4 = 0;
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) {
      const int chart = zx::graph[i][j], zone = cells[size_t(j) * 100 + size_t(i)].zone;
      image.pixels[size_t(j) * 201 + size_t(i)] = kColours[chart & 15];
      image.pixels[size_t(j) * 201 + 101 + size_t(i)] = kColours[kZoneColour[zone]];
      if (zoneofcolour(chart) == 1) ++chart1, agree1 += zone == 1;
      if (zoneofcolour(chart) == 4) ++chart4, agree4 += zone == 4;
    }
  // Where the chart says the point attracts or everything escapes, the
  // atlas nearly always agrees.
  EXPECT_GT(agree1, chart1 * 95 / 100);
  EXPECT_GT(agree4, chart4 * 99 / 100);

  const std::string golden = std::string(ZX_SOURCE_DIR) + "/tests/data/atlasmath/chart-and-atlas.png";
  const char* update = std::getenv("ZX_UPDATE_GOLDENS");
  if (update && *update && std::string(update) != "0") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_EQ(host::writePng(golden, image), "");
  }
  const zxtest::PngImage want = zxtest::readPng(golden);
  ASSERT_TRUE(want.ok) << golden << " is missing or unreadable";
  ASSERT_EQ(want.width, image.width);
  ASSERT_EQ(want.height, image.height);
  if (want.rgb != image.pixels) {
    const std::string shown = std::string(ZX_GOLDEN_DIFF_DIR) + "/atlasmath/chart-and-atlas.png";
    std::filesystem::create_directories(std::filesystem::path(shown).parent_path());
    host::writePng(shown, image);
    ADD_FAILURE() << "the picture differs from " << golden << "; it is now " << shown
                  << "\nafter an intended change: ZX_UPDATE_GOLDENS=1 ctest --test-dir build -R AtlasMathTest";
  }
}

}  // namespace
