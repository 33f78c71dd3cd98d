#include "cli/gifout.h"

#include "cli/failure.h"

namespace zx::cli {

void writegif(const GifJob&, const BandSettings&, Progress&, int&) {
  badinput("GIF output is not available yet");
}

}  // namespace zx::cli
