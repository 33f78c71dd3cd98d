// SPDX-License-Identifier: MIT
// The parameter set: what it carries between passes and runs, its
// defaults and its enforced ranges.
#include "params/params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "program/reset.h"
#include "screens/help.h"
#include "selection/user.h"
#include "tests/support/pcfixture.h"

namespace {

constexpr uint16_t kF2 = 0x3C00, kF3 = 0x3D00, kF6 = 0x4000, kF7 = 0x4100, kEnter = 0x1C0D;

// The parameter set carries the program from one pass of its loop to the
// next, and a new run starts from zero.
class ParamsPasses : public zxtest::PcTest {
 protected:
  // A visit of the selection screen with the state the parameter form
  // leaves, these keys, then F7 (unless the run is to end there).
  void visit(const std::vector<uint16_t>& keys, bool leave = true) {
    zx::h = zx::p = 0.739;
    zx::iterations = 256;
    zx::coloring = 2;
    zx::drawflag = 1;
    host.setKeys(keys);
    if (leave) host.addKey(kF7);
    zx::user();
  }
  // The orbit's point as the top of the selection screen shows it.
  std::string point() {
    return zxtest::readCells(pc(), 10, 7, 11, 11, 0) + " " + zxtest::readCells(pc(), 28, 7, 11, 11, 0);
  }
};

TEST_F(ParamsPasses, TheOrbitsLastPointIsShownOnTheNextVisitAndANewRunShowsTheOrigin) {
  visit({});
  EXPECT_EQ(point(), "x: 0.000000 y: 0.000000");
  visit({kF2, kEnter, kEnter, kF6, kF3, 0x011B});  // one step from (2, 2.5)
  EXPECT_EQ(point(), "x: 1.159908 y: 1.468760");
  visit({});
  EXPECT_EQ(point(), "x: 1.159908 y: 1.468760");
  boot("svga");
  visit({});
  EXPECT_EQ(point(), "x: 0.000000 y: 0.000000");
}

// A run that ends while the selection screen is up leaves its help flag
// set; the next run's help at start-up is still the short form.
TEST_F(ParamsPasses, ANewRunStartsWithTheShortHelpWhereverTheLastOneEnded) {
  EXPECT_THROW(visit({kF2}, false), pc::Exit);  // the keys end in the orbit's entry box
  boot("svga");
  host.setKeys({kEnter, 0x011B});  // the full form would go on to page 2 and back out
  zx::help();
  EXPECT_TRUE(zxtest::drawnAt(pc(), "   Press any key to continue:", 1, 30, 4, 13));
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

// The picture the program draws is the set's description of its state:
// the limit in use, the target set only when the dialog turned it on and
// the colouring is the invariant circle's, the palette chosen, the mode's
// size.
TEST(ParamsTest, TheProgramsPictureIsTheSetsDescriptionOfItsState) {
  zx::resetprogramstate();
  zx::xcorner = 1.5;
  zx::xside = 2;
  zx::ycorner = 0.5;
  zx::yside = 1.5;
  zx::h = zx::p = 0.5;
  zx::iter = 300.7;
  zx::iterations = 300;
  zx::coloring = 2;
  zx::icx = zx::icy = 1;
  zx::icr = 0.25;
  zx::tsx = zx::tsy = 2;
  zx::tsr = 0.125;
  zx::palflag = 4;
  zx::xres = 320;
  zx::yres = 200;
  const struct {
    int coloring, targetflag;
    bool target;
  } cases[] = {{2, 1, true}, {2, 0, false}, {1, 1, false}, {1, 0, false}};
  for (const auto& c : cases) {
    zx::coloring = c.coloring;
    zx::targetflag = c.targetflag;
    const zx::Parameters s = zx::stateparameters();
    const zx::render::PictureDescription d = zx::descriptionof(s);
    EXPECT_EQ(d.target, c.target) << c.coloring << " " << c.targetflag;
    EXPECT_EQ(d.coloring == zx::render::Coloring::circle, c.coloring == 2);
    EXPECT_EQ(d.iterations, 300);
    EXPECT_EQ(d.xcorner, 1.5);
    EXPECT_EQ(d.yside, 1.5);
    EXPECT_EQ(d.icr, 0.25);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 200);
    EXPECT_EQ(s.palette, 4);
    if (c.target) {
      EXPECT_EQ(d.tsr, 0.125);
    }
  }
  zx::palflag = 7;  // not a palette: the first
  EXPECT_EQ(zx::stateparameters().palette, 0);
  zx::resetprogramstate();
}
