// The picture: every pixel of the current 256-colour mode coloured by how
// its orbit behaves; and the chord that ends a picture or an orbit run.
#pragma once
#include "engine/picture.h"

namespace zx {

void vl();
void chord();

// The picture the parameter set describes, at the current xres x yres.
render::PictureSpec currentspec();

// Threads that compute pictures, the program's own among them (0: one
// per core), set once at start-up.
void setrenderthreads(int n);
int renderthreads();

}  // namespace zx
