// SPDX-License-Identifier: MIT
// Where the virtual screen lands in the window.
#include <gtest/gtest.h>

#include <ostream>

#include "host/common/layout.h"

namespace host {
std::ostream& operator<<(std::ostream& o, const ScalePlan& p) {
  return o << "dest " << p.dest.x << "," << p.dest.y << " " << p.dest.w << "x" << p.dest.h
           << " stage " << p.stage.w << "x" << p.stage.h << (p.smooth ? " smooth" : " exact");
}
}  // namespace host

namespace {

using host::Rect;
using host::Size;

TEST(Layout, FourByThreeLetterboxedAndCentred) {
  const struct {
    Size out;
    Rect want;
  } cases[] = {
      {{640, 480}, {0, 0, 640, 480}},
      {{1280, 720}, {160, 0, 960, 720}},     // wide: bars left and right
      {{1366, 768}, {171, 0, 1024, 768}},    // odd margin: the extra column right
      {{800, 800}, {0, 100, 800, 600}},      // tall: bars above and below
      {{2560, 1600}, {213, 0, 2133, 1600}},  // high-DPI pixels, rounded
      {{641, 481}, {0, 0, 641, 481}},
      {{1, 1}, {0, 0, 1, 1}},
      {{0, 600}, {}},
  };
  for (const auto& c : cases) {
    const Rect r = host::screenRect(c.out);
    EXPECT_EQ(r, c.want) << c.out.w << "x" << c.out.h << " -> " << r.x << "," << r.y << " "
                         << r.w << "x" << r.h;
  }
}

TEST(Layout, ScalePlans) {
  using host::ScaleMode;
  const struct {
    ScaleMode mode;
    Size source, output;
    host::ScalePlan want;
  } cases[] = {
      // Sharp: up to the smallest whole multiple at or above, then down.
      {ScaleMode::Sharp, {640, 480}, {1080, 810}, {{0, 0, 1080, 810}, {1280, 960}, true}},
      {ScaleMode::Sharp, {640, 480}, {1280, 960}, {{0, 0, 1280, 960}, {1280, 960}, false}},
      {ScaleMode::Sharp, {720, 400}, {1080, 810}, {{0, 0, 1080, 810}, {1440, 1200}, true}},
      {ScaleMode::Sharp, {320, 200}, {1920, 1080}, {{240, 0, 1440, 1080}, {1600, 1200}, true}},
      {ScaleMode::Sharp, {1280, 1024}, {1080, 810}, {{0, 0, 1080, 810}, {1280, 1024}, true}},
      {ScaleMode::Sharp, {640, 480}, {640, 480}, {{0, 0, 640, 480}, {640, 480}, false}},
      // Integer: whole multiples only, centred, shape as near 4:3 as they allow.
      {ScaleMode::Integer, {640, 480}, {1080, 810}, {{220, 165, 640, 480}, {640, 480}, false}},
      {ScaleMode::Integer, {640, 480}, {1920, 1080}, {{320, 60, 1280, 960}, {1280, 960}, false}},
      {ScaleMode::Integer, {320, 200}, {1080, 810}, {{60, 5, 960, 800}, {960, 800}, false}},
      {ScaleMode::Integer, {320, 200}, {1920, 1080}, {{320, 40, 1280, 1000}, {1280, 1000}, false}},
      {ScaleMode::Integer, {720, 400}, {2160, 1600}, {{0, 0, 2160, 1600}, {2160, 1600}, false}},
      {ScaleMode::Integer, {720, 400}, {1920, 1080}, {{240, 140, 1440, 800}, {1440, 800}, false}},
      {ScaleMode::Integer, {1280, 1024}, {1920, 1080}, {{320, 28, 1280, 1024}, {1280, 1024}, false}},
      // ... and a source larger than the window is shrunk as sharp does.
      {ScaleMode::Integer, {1280, 1024}, {1080, 810}, {{0, 0, 1080, 810}, {1280, 1024}, true}},
      // Smooth: one filtered step.
      {ScaleMode::Smooth, {640, 480}, {1080, 810}, {{0, 0, 1080, 810}, {640, 480}, true}},
      {ScaleMode::Smooth, {640, 480}, {640, 480}, {{0, 0, 640, 480}, {640, 480}, false}},
      // Nothing to draw or nowhere to draw it.
      {ScaleMode::Sharp, {0, 0}, {768, 576}, {}},
      {ScaleMode::Integer, {640, 480}, {0, 0}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::scalePlan(c.mode, c.source, c.output), c.want)
        << int(c.mode) << ": " << c.source.w << "x" << c.source.h << " in " << c.output.w << "x"
        << c.output.h;
}

// Sharp scaling never shrinks by half or more, so the smooth step blends
// only neighbouring pixels of the stage.
TEST(Layout, SharpShrinksByLessThanHalf) {
  for (Size src : {Size{320, 200}, Size{640, 480}, Size{720, 400}, Size{1024, 768}})
    for (int w = 320; w <= 2600; w += 7) {
      const Size out{w, w * 3 / 4 + 13};
      const host::ScalePlan p = host::scalePlan(host::ScaleMode::Sharp, src, out);
      if (p.dest.w < src.w || p.dest.h < src.h) continue;  // shrinking the source itself
      EXPECT_LT(p.stage.w, 2 * p.dest.w) << src.w << " in " << w;
      EXPECT_LT(p.stage.h, 2 * p.dest.h) << src.h << " in " << w;
      EXPECT_GE(p.stage.w, p.dest.w);
      EXPECT_GE(p.stage.h, p.dest.h);
    }
}

TEST(Layout, FirstWindowSize) {
  const struct {
    Size desktop, mode, want;
  } cases[] = {
      {{1920, 1080}, {640, 480}, {1080, 810}},   // 2x does not fit three quarters
      {{2560, 1440}, {640, 480}, {1280, 960}},   // 2x does
      {{3840, 2160}, {640, 480}, {1920, 1440}},  // 3x
      {{3840, 2160}, {720, 400}, {2160, 1620}},  // text: 3 x 720 x 540
      {{1600, 1200}, {640, 480}, {1200, 900}},
      {{1024, 768}, {640, 480}, {768, 576}},
      {{3440, 1440}, {640, 480}, {1280, 960}},
      {{800, 600}, {640, 480}, {640, 480}},  // never smaller than the VGA screen
      {{0, 0}, {640, 480}, {640, 480}},
      {{1920, 1080}, {0, 0}, {1080, 810}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::initialWindowSize(c.desktop, c.mode), c.want)
        << c.desktop.w << "x" << c.desktop.h;
}

}  // namespace
