// SPDX-License-Identifier: MIT
// Where the virtual screen goes in the window, and how it is scaled there.
// Every mode fills a 4:3 screen as a PC monitor shows it (320 x 200 and
// 720 x 400 with tall pixels), centred, black around it. Pure arithmetic,
// no window needed.
#pragma once

namespace host {

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The largest 4:3 rectangle inside an output of that many pixels, centred.
Rect screenRect(Size output);

enum class ScaleMode {
  Sharp,    // whole multiples up to the smallest at or above the size, then one smooth step down
  Integer,  // the largest whole multiples that fit, black bars; never smoothed
  Smooth,   // one smooth step straight to the size
};

// How a frame reaches the window: nearest neighbour from the source up to
// the stage (whole multiples on each axis; the stage equals the source when
// there is no such step), then from the stage into dest, filtered when
// smooth. Sharp keeps every source pixel edge within one output pixel, since
// the last step only ever shrinks, and by less than half.
struct ScalePlan {
  Rect dest;
  Size stage;
  bool smooth = false;
  bool operator==(const ScalePlan&) const = default;
};

ScalePlan scalePlan(ScaleMode mode, Size source, Size output);

// Integer scaling keeps the 4:3 shape as near as whole multiples allow:
// among the multiples within this many parts of 4:3 (on a log scale) it
// takes the largest, otherwise the nearest shape.
constexpr double kIntegerAspectSlack = 0.15;

// The 4:3 size a mode fills at one to one: as wide as the mode (320 x 200
// becomes 320 x 240, 720 x 400 becomes 720 x 540).
Size fourThreeSize(Size mode);

// The window's first size: the largest whole multiple (2 or more) of the
// mode's 4:3 size inside three quarters of the desktop; where none fits, the
// largest 4:3 size there, but at least 640 x 480.
Size initialWindowSize(Size desktop, Size mode);

}  // namespace host
