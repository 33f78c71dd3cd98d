// A picture as its user describes it: the phase-plane rectangle, the map's
// steps, the iteration limit, the colouring with its attractor points, and
// the size in pixels. The engine needs nothing else to compute it, so the
// same value serves the interactive program, the command line and the icon.
#pragma once

namespace zx::render {

enum class Coloring { zmag, circle };

struct PictureSpec {
  double xcorner = 0, xside = 0, ycorner = 0, yside = 0;
  double h = 0, p = 0;
  int iterations = 0;
  Coloring coloring = Coloring::zmag;
  double icx = 0, icy = 0, icr = 0;  // invariant circle (circle colouring)
  bool target = false;               // the target-set pass
  double tsx = 0, tsy = 0, tsr = 0;
  int width = 0, height = 0;
};

}  // namespace zx::render
