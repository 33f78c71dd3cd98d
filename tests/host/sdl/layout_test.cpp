// Where the virtual screen lands in the window.
#include <gtest/gtest.h>

#include "host/sdl/layout.h"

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

TEST(Layout, SharpStageIsWholeMultiplesPerAxis) {
  const struct {
    Size source, rect, want;
  } cases[] = {
      {{640, 480}, {1280, 960}, {1280, 960}},    // exact: nothing left to smooth
      {{320, 200}, {1280, 960}, {1280, 800}},    // tall pixels: 4x across, 4x down
      {{720, 400}, {768, 576}, {720, 400}},      // less than 2x: only the smooth step
      {{720, 400}, {2880, 2160}, {2880, 2000}},  // 4x and 5x
      {{1280, 1024}, {768, 576}, {1280, 1024}},  // larger than the window
      {{0, 0}, {768, 576}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(host::sharpStage(c.source, c.rect), c.want);
}

TEST(Layout, FirstWindowSize) {
  const struct {
    Size desktop, want;
  } cases[] = {
      {{1920, 1080}, {1080, 810}},
      {{1024, 768}, {768, 576}},
      {{2560, 1440}, {1440, 1080}},
      {{3440, 1440}, {1440, 1080}},
      {{800, 600}, {640, 480}},  // never smaller than the VGA screen
      {{0, 0}, {640, 480}},
  };
  for (const auto& c : cases) EXPECT_EQ(host::initialWindowSize(c.desktop), c.want);
}

}  // namespace
