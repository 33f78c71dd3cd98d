#include "host/sdl/layout.h"

#include <algorithm>

namespace host {

Rect screenRect(Size out) {
  if (out.w <= 0 || out.h <= 0) return {};
  Rect r;
  if (long(out.w) * 3 >= long(out.h) * 4) {  // wider than 4:3: bars left and right
    r.h = out.h;
    r.w = std::min(out.w, int((long(out.h) * 8 + 3) / 6));  // h * 4 / 3, rounded
  } else {
    r.w = out.w;
    r.h = std::min(out.h, int((long(out.w) * 6 + 4) / 8));  // w * 3 / 4, rounded
  }
  r.x = (out.w - r.w) / 2;
  r.y = (out.h - r.h) / 2;
  return r;
}

Size sharpStage(Size source, Size rect) {
  if (source.w <= 0 || source.h <= 0) return {};
  const int kx = std::max(1, rect.w / source.w), ky = std::max(1, rect.h / source.h);
  return {source.w * kx, source.h * ky};
}

Size initialWindowSize(Size desktop) {
  const int aw = desktop.w * 3 / 4, ah = desktop.h * 3 / 4;
  // In steps of 4 x 3, so the size is exactly 4:3.
  const int steps = std::max(160, std::min(aw / 4, ah / 3));
  return {steps * 4, steps * 3};
}

}  // namespace host
