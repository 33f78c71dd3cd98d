// The picture: every pixel of the current 256-colour mode coloured by how
// its orbit behaves; and the chord that ends a picture or an orbit run.
#pragma once

namespace zx {

void vl();
void chord();

}  // namespace zx
