// SPDX-License-Identifier: MIT
// How libpng tells the writer and the readers of PNG files what went wrong:
// its first message kept in the std::string given as the error pointer, a
// jump back to the call's setjmp, and its warnings passed over.
#pragma once
#include <png.h>

namespace zx::cli {

void pngerror(png_structp png, png_const_charp msg);
void pngwarning(png_structp png, png_const_charp msg);

}  // namespace zx::cli
