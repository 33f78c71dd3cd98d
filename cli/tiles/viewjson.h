// SPDX-License-Identifier: MIT
// DIR/view.json of a tile pyramid: the plane, the tile size, the depth,
// the root rectangle and the view's items as the tiles' links carry them.
#pragma once
#include <string>

#include "cli/tiles/view.h"

namespace zx::tiles {

std::string viewjson(const View& v, int depth);

}  // namespace zx::tiles
