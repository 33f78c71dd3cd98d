// SPDX-License-Identifier: MIT
// The atlas's colour rules, its overlay and its names: what each show makes
// of a cell, lines that land on the cells they pass through, and values
// that read back as the numbers they were.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cli/atlascolours.h"
#include "cli/atlasoverlay.h"
#include "cli/atlasparams.h"
#include "pc/dac.h"

namespace {

using namespace zx::cli;
using zx::atlas::Cell;

// Equality needs all three components to match, so a palette entry counts as right only when it is
// exact.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The palette is one flat array, three components to a colour: index 5 reads elements 15, 16 and
// 17.
Rgb colour(const Colours& c, int i) { return {c[size_t(3 * i)], c[size_t(3 * i + 1)], c[size_t(3 * i + 2)]}; }

// Zone and period are narrowed to a byte, so 255 is the largest period a test can pass through
// here unchanged. Callers fill the values a show does not look at with neutral ones.
Cell cellwith(double lyapunov, double rotation, double escape, double multiplier, int zone = 1, int period = 0) {
  Cell c;
  c.lyapunov = lyapunov;
  c.rotation = rotation;
  c.escape = escape;
  c.multiplier = multiplier;
  c.zone = uint8_t(zone);
  c.period = uint8_t(period);
  return c;
}

TEST(AtlasColoursTest, ZonesAreTheVgaChartColours) {
  pc::Dac dac;
  dac.loadDefault256();
  const Colours c = atlaspalette(AtlasShow::zones, 32, false);
  // Slot 0 only pads the array so that a zone number indexes it directly; the loop starts at 1.
  const int vga[5] = {0, 12, 9, 2, 6};  // light red, light blue, green, brown
  for (int z = 1; z <= 4; ++z) {
    const auto want = dac.get(vga[z]);
    EXPECT_TRUE((colour(c, z) == Rgb{want[0], want[1], want[2]})) << "zone " << z;
    EXPECT_EQ(atlasindex(AtlasShow::zones, cellwith(0, 0, 0, 1, z)), z);
  }
}

TEST(AtlasColoursTest, EachScaleHasItsRule) {
  const double nan = std::nan("");
  const Colours lyap = atlaspalette(AtlasShow::lyapunov, 32, false);
  auto li = [](double v) { return int(atlasindex(AtlasShow::lyapunov, cellwith(v, 0, 0, 1))); };
  EXPECT_TRUE((colour(lyap, li(0)) == Rgb{63, 63, 63}));  // white at 0
  EXPECT_TRUE((colour(lyap, li(nan)) == Rgb{0, 0, 0}));   // nothing bounded
  EXPECT_EQ(li(-0.5), li(-7));                            // clipped at the ends
  EXPECT_EQ(li(0.5), li(1e300));
  for (double v : {0.001, 0.01, 0.1, 0.3, 0.49, 0.5}) {
    // Steps are counted from the index of 0, so v and -v must lie equally far from white. A scale
    // that gave everything one index would pass this too, which is why 0.1 and 0.2 are compared
    // after the loop.
    EXPECT_EQ(li(v) - li(0), li(0) - li(-v)) << v;  // the same steps either side
    const Rgb above = colour(lyap, li(v)), below = colour(lyap, li(-v));
    // A small v may share the index of 0, and white has neither more red nor more blue to test.
    if (li(v) != li(0)) {
      EXPECT_GT(above.r, above.b) << v;  // red above
      EXPECT_GT(below.b, below.r) << v;  // blue below
    }
  }
  EXPECT_LT(li(0.1), li(0.2));

  auto ri = [](double v) { return int(atlasindex(AtlasShow::rotation, cellwith(0, v, 0, 1))); };
  // Adding 1 and taking away 2 reach past a turn on both sides: 0.1 becomes 1.1 and -1.9, and both
  // must wrap back to the index of 0.1.
  for (double v : {0.0, 0.1, 0.25, 0.49}) {
    EXPECT_EQ(ri(v), ri(v + 1)) << v;  // cyclic in whole turns
    EXPECT_EQ(ri(v), ri(v - 2)) << v;
  }
  EXPECT_NE(ri(0.1), ri(0.3));
  EXPECT_EQ(ri(nan), 0);
  EXPECT_TRUE((colour(atlaspalette(AtlasShow::rotation, 32, false), 0) == Rgb{0, 0, 0}));

  const Colours esc = atlaspalette(AtlasShow::escape, 32, false);
  auto ei = [](double v) { return int(atlasindex(AtlasShow::escape, cellwith(0, 0, v, 1))); };
  EXPECT_TRUE((colour(esc, ei(0)) == Rgb{0, 0, 0}));
  EXPECT_TRUE((colour(esc, ei(1)) == Rgb{63, 63, 63}));
  // Neighbouring sixteenths may share a colour, so the scale must only never darken as the value
  // grows. Red alone is compared.
  for (int k = 1; k <= 16; ++k) EXPECT_GE(colour(esc, ei(k / 16.0)).r, colour(esc, ei((k - 1) / 16.0)).r) << k;

  const Colours mul = atlaspalette(AtlasShow::multiplier, 32, false);
  auto mi = [](double v) { return int(atlasindex(AtlasShow::multiplier, cellwith(0, 0, 0, v))); };
  EXPECT_TRUE((colour(mul, mi(1)) == Rgb{0, 0, 0}));  // 1 marked
  for (double v : {0.0, 0.5, 0.8, 0.99}) EXPECT_GT(colour(mul, mi(v)).b, colour(mul, mi(v)).r) << v;
  for (double v : {1.01, 1.1, 1.2, 5.0}) EXPECT_GT(colour(mul, mi(v)).r, colour(mul, mi(v)).b) << v;
  // The index must also rise with the multiplier on each side of 1; the hue checks above would
  // pass with a single blue and a single red.
  EXPECT_LT(mi(0.9), mi(0.95));
  EXPECT_LT(mi(1.05), mi(1.1));
}

TEST(AtlasColoursTest, EveryPeriodHasAColourOfItsOwn) {
  for (int top : {32, 255}) {
    const Colours c = atlaspalette(AtlasShow::period, top, false);
    std::set<std::tuple<int, int, int>> seen;
    // Index 0 is included, so a top of 32 needs 33 distinct colours and a top of 255 needs 256,
    // all that a byte can number.
    for (int q = 0; q <= top; ++q) {
      EXPECT_EQ(atlasindex(AtlasShow::period, cellwith(0, 0, 0, 1, 2, q)), q);
      const Rgb v = colour(c, q);
      // The insert reports false when an earlier period already put the same colour in the set.
      EXPECT_TRUE(seen.insert({v.r, v.g, v.b}).second) << "period " << q << " of " << top;
    }
    EXPECT_TRUE((colour(c, 0) == Rgb{21, 21, 21}));  // none found: dark grey
  }
}

TEST(AtlasColoursTest, TheOverlayHasColoursOfItsOwnInEveryPalette) {
  for (AtlasShow s : kAtlasShows) {
    const Colours c = atlaspalette(s, kOverlayMaxPeriod, true);
    std::set<std::tuple<int, int, int>> overlay;
    // A set drops duplicates, so a size of 3 proves the overlay's colours differ from one another;
    // the loop below then compares them with the entries under kCurveIndex.
    for (int i : {kCurveIndex, kDiagonalIndex, kTipIndex}) overlay.insert({colour(c, i).r, colour(c, i).g, colour(c, i).b});
    EXPECT_EQ(overlay.size(), 3u) << atlasshowname(s);
    for (int i = 0; i < kCurveIndex; ++i)
      EXPECT_EQ(overlay.count({colour(c, i).r, colour(c, i).g, colour(c, i).b}), 0u) << atlasshowname(s) << " " << i;
  }
}

zx::atlas::AtlasDescription plane(double hmin, double hmax, double pmin, double pmax, int w, int h, int maxperiod) {
  zx::atlas::AtlasDescription s;
  s.hmin = hmin;
  s.hmax = hmax;
  s.pmin = pmin;
  s.pmax = pmax;
  s.width = w;
  s.height = h;
  s.maxperiod = maxperiod;
  s.starts = zx::atlas::defaultstarts();
  return s;
}

TEST(AtlasOverlayTest, ATipLandsOnTheCellThatHoldsIt) {
  for (const auto& s : {plane(0, 1, 0, 1, 64, 48, 32), plane(0.1, 0.7, 0.05, 0.8, 257, 101, 60),
                        plane(-0.3, 1.2, -0.5, 2, 13, 29, 20)}) {
    const auto tips = tipsof(s);
    // Without enough tips the loop below would check little or nothing and still pass.
    ASSERT_GT(tips.size(), 5u);
    const Overlay overlay(s);
    for (const TipCell& t : tips) {
      EXPECT_GE(t.q, 7);
      // The cell whose edges hold the tip, from the edges themselves.
      const long i = long(std::floor((t.h - s.hmin) / ((s.hmax - s.hmin) / s.width)));
      // Rows count from the top while p grows upwards, hence the flip: with 48 rows over 0 to 1, p
      // = 0.5 is in the 24th band from the bottom counting from 0, which is row 48 - 1 - 24 = 23.
      const long j = s.height - 1 - long(std::floor((t.p - s.pmin) / ((s.pmax - s.pmin) / s.height)));
      // A tip exactly on the far edge would fall one cell outside: h = 1 over 64 columns gives 64,
      // and the clamp brings it back to 63.
      EXPECT_EQ(t.column, std::clamp(i, 0L, long(s.width) - 1)) << t.k << ":" << t.q;
      EXPECT_EQ(t.row, std::clamp(j, 0L, long(s.height) - 1)) << t.k << ":" << t.q;
      std::vector<uint8_t> row(size_t(s.width), 0);
      overlay.draw(t.row, row.data());
      // The tip's index must be what is left in the cell even where a line passes through it as
      // well.
      EXPECT_EQ(row[size_t(t.column)], kTipIndex) << t.k << ":" << t.q;
    }
  }
  EXPECT_TRUE(tipsof(plane(0, 1, 0, 1, 64, 48, 6)).empty());  // tips start at q = 7
}

TEST(AtlasOverlayTest, TheLinesAreOneCellWideAndJoinRowToRow) {
  // Square cells, wide cells (the lines run flat) and tall ones (steep).
  for (const auto& s : {plane(0, 1, 0, 1, 64, 64, 6), plane(0, 1, 0, 1, 200, 20, 6), plane(0, 1, 0, 3, 30, 240, 6)}) {
    // These planes stop at period 6, below the first tip, so only the lines are drawn.
    const Overlay overlay(s);
    for (auto f : {&zx::atlas::curveh, &diagonal}) {
      // An empty run as a placeholder; row 0 skips the comparison, so it is never read.
      LineRun last{0, -1};
      for (long j = 0; j < s.height; ++j) {
        const LineRun run = linerun(s, f, j);
        ASSERT_LE(run.lo, run.hi) << j;
        // It holds the cell of its own centre's h.
        const long at = columnof(s, f(zx::atlas::cellp(s, int(j))));
        EXPECT_TRUE(at >= run.lo && at <= run.hi) << j;
        // Corner to corner with the row above, or straight on, with no gap
        // and no more than one column in common.
        if (j > 0) {
          // After a run of 5 to 7, the next may begin as late as 8 or end as early as 4; anything
          // further leaves a gap.
          EXPECT_TRUE(run.lo <= last.hi + 1 && run.hi >= last.lo - 1) << j;
          // The difference is the number of shared columns less one. After 5 to 7, a run of 7 to 9
          // gives 0 and passes, while 6 to 9 gives 1 and fails.
          EXPECT_LE(std::min(run.hi, last.hi) - std::max(run.lo, last.lo), 0) << j;
        }
        last = run;
        // Drawn as it is, clipped, when nothing else crosses it.
        std::vector<uint8_t> row(size_t(s.width), 0);
        overlay.draw(j, row.data());
        // A run can reach past the plane's sides, so it is cut to the row's columns; one wholly
        // outside leaves nothing to check. Any nonzero index will do, since the other line may
        // cover the cell.
        for (long i = std::max(run.lo, 0L); i <= std::min(run.hi, long(s.width) - 1); ++i)
          EXPECT_NE(row[size_t(i)], 0) << j << " " << i;
      }
    }
  }
}

TEST(AtlasParamsTest, ValuesReadBackAsTheyWere) {
  AtlasParameters p;
  p.hmin = 0.1;
  // The double next above 0.3 as written: it takes 17 significant digits to keep, and fewer would
  // read back as a different number.
  p.hmax = 0.30000000000000004;
  p.pmin = -1e-300;
  p.pmax = 1.0 / 3;
  p.starts = {{1.1, 1}, {1e-17, 2.5}};
  p.transient = 0;
  p.measure = 100000000;
  p.maxperiod = 255;
  p.width = 7;
  p.height = 1000000;
  p.show = AtlasShow::multiplier;
  p.overlay = true;
  AtlasParameters q;
  // The reader returns its error message, so an empty one means the whole text was taken.
  ASSERT_EQ(readatlastext(q, atlastext(p)), "");
  EXPECT_EQ(atlastext(q), atlastext(p));
  // Equal texts alone would not show digits lost in writing, since both sides would lose the same
  // ones; the numbers themselves are compared too.
  EXPECT_EQ(q.hmax, p.hmax);
  EXPECT_EQ(q.pmax, p.pmax);
  EXPECT_EQ(q.starts[1].x, 1e-17);
  EXPECT_TRUE(q.overlay);
  // Each name once, every line a name and a value.
  EXPECT_EQ(readatlastext(q, "hmin = 0\nhmin = 0.5\n"), "line 2: hmin given twice");
  EXPECT_EQ(readatlastext(q, "# a comment\n\nshow\n"), "line 3: expected name = value");
  EXPECT_EQ(readatlastext(q, "overlay = maybe"), "line 1: overlay: 'maybe' is not yes or no");
}

}  // namespace
