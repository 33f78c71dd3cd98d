// A picture as a link: the page's address carries a parameter set
// (#view?h=0.739&p=0.739&...), with the names and defaults of the render
// command, and the engine computes it directly, without the program.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "zorpinex/engine.h"
#include "pc/screen.h"

namespace host::web {

struct PictureParams {
  double xcorner, xside, ycorner, yside, h, p;
  int iterations;
  bool circle;  // coloring=circle; zmag otherwise
  double icx, icy, icr, tsx, tsy, tsr;
  int palette;  // 0..4 for a..e
  int width, height;
};

// The form's and the dialogs' defaults, 640 x 480, palette a.
PictureParams defaultParams();

// The largest side a linked picture may have in the page.
constexpr int kMaxSide = 4096;

// Reads name=value pairs separated by '&' (the part after "view?").
// Returns an empty string or the one-line reason; corrected values (out of
// the form's ranges) are reported one line each in notes.
std::string parseView(std::string_view query, PictureParams& out, std::vector<std::string>& notes);

// The query that gives the picture again; every parameter is written, so
// the link does not depend on defaults.
std::string viewQuery(const PictureParams& pp);

// The engine's description of the picture; the target set is on when its
// point and radius are all above 0, as the dialog decides.
zx::render::PictureSpec descriptionOf(const PictureParams& pp);

// The picture as the screen would show it through the palette.
void renderView(const PictureParams& pp, int threads, pc::RgbImage& out);

}  // namespace host::web
