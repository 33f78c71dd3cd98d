// SPDX-License-Identifier: MIT
#include "params/params.h"

namespace zx {

Parameters stateparameters() {
  Parameters s = defaultparameters();
  s.xcorner = xcorner;
  s.xside = xside;
  s.ycorner = ycorner;
  s.yside = yside;
  s.h = h;
  s.p = p;
  s.iterations = iterations;
  s.coloring = coloring == 2 ? render::Coloring::circle : render::Coloring::zmag;
  s.icx = icx;
  s.icy = icy;
  s.icr = icr;
  s.tsx = tsx;
  s.tsy = tsy;
  // The dialog turns the target set on only when all three are above 0; a
  // radius of 0 leaves it out whatever the point.
  s.tsr = targetflag == 1 ? tsr : 0;
  s.palette = palflag >= 0 && palflag < limits::kPalettes ? palflag : 0;
  s.width = xres;
  s.height = yres;
  return s;
}

}  // namespace zx
