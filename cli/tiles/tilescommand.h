// SPDX-License-Identifier: MIT
// `zorpinex tiles`: a static pyramid of a view's tiles, zoom 0 to a depth,
// as DIR/PLANE/Z/X/Y.png beside DIR/view.json.
#pragma once

namespace zx::tiles {

// argv[0] is "tiles". Returns 0 done, 1 a write failed, 2 bad input.
int tilesmain(int argc, char** argv);

}  // namespace zx::tiles
