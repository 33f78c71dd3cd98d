// Where the virtual screen goes in the window. Every mode fills a 4:3 screen
// as a PC monitor shows it (320 x 200 and 720 x 400 with tall pixels),
// centred, black around it. Pure arithmetic, no window needed.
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

// The sharp stage of the scaling: the source blown up by whole multiples,
// on each axis the largest that still fits the rectangle (at least 1).
// Only the step from there to the rectangle is smoothed.
Size sharpStage(Size source, Size rect);

// The window's first size: the largest 4:3 size inside three quarters of
// the desktop, but at least 640 x 480.
Size initialWindowSize(Size desktop);

}  // namespace host
