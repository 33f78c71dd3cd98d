// SPDX-License-Identifier: MIT
#include "cli/pngerrors.h"

#include <string>

namespace zx::cli {

// Receives libpng's errors and warnings; the error handler must not return, so it ends in a jump.
void pngerror(png_structp png, png_const_charp msg) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error && error->empty()) *error = msg;
  png_longjmp(png, 1);
}

void pngwarning(png_structp, png_const_charp) {}

}  // namespace zx::cli
