// SPDX-License-Identifier: MIT
// A tile's address as the server takes it: /tile/PLANE/Z/X/Y.png with the
// explorer's address in the query, ?NAME=VALUE&... (both planes' names,
// the tile's own plane's making it), percent escapes decoded strictly.
#pragma once
#include <string>
#include <string_view>

#include "cli/tiles/scheme.h"
#include "cli/tiles/view.h"

namespace zx::serve {

struct TileRequest {
  tiles::View view;
  tiles::TileIndex index;
};

// Whether target (path and query, as sent) asks for a tile at all.
bool istilepath(std::string_view target);

// Reads a tile's target into r. Empty, or why it is refused in one line
// ("zoom 99 is not from 0 to 60", "unknown name 'hue'", "a lone % in the
// query"); checktile is left to the caller.
std::string readtilerequest(std::string_view target, TileRequest& r);

// What identifies a tile's picture: the plane, the index and the names of
// its plane as corrected, so that two spellings of one view, or two views
// that differ only in the other plane, share a cache entry.
std::string tilekey(const TileRequest& r);

}  // namespace zx::serve
