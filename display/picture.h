// SPDX-License-Identifier: MIT
// The picture: every pixel of the current 256-colour mode coloured by how
// its orbit behaves; and the chord that ends a picture or an orbit run.
#pragma once
#include <functional>

#include "params/set.h"
#include "zorpinex/engine.h"

namespace zx {

void vl();
void chord();

// Told, as every picture begins, the parameter set as the picture uses it
// (the web page makes its link from it). Empty (the default) for none.
void setpicturewatch(std::function<void(const Parameters&)> watch);

// The picture the parameter set describes, at the current xres x yres.
render::PictureDescription currentspec();

// Threads that compute pictures, the program's own among them (0: one
// per core), set once at start-up.
void setrenderthreads(int n);
int renderthreads();

// The vector code pictures are computed with: the fastest the processor
// has unless one is chosen (tests compare them).
void setrenderpath(render::Path path);
render::Path renderpath();

}  // namespace zx
