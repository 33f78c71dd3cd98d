// SPDX-License-Identifier: MIT
// One tile as a PNG: a phase tile is the render command's picture of its
// rectangle at 256 x 256, text chunks and all; an atlas tile the atlas
// command's picture of its region at 256 x 256 cells, in the colours of
// what it shows, without the overlay.
#pragma once
#include <cstdio>
#include <string>

#include "cli/tiles/scheme.h"
#include "cli/tiles/view.h"
#include "cli/atlasparams.h"
#include "zorpinex/engine.h"

namespace zx::tiles {

// Empty, or why the view has no such tile: an index out of range, a zoom
// past the digits of a double, a phase tile outside the corners pictures
// start at.
std::string checktile(const View& v, const TileIndex& t);

// The tile's picture (the tile checked).
Parameters tileparameters(const View& v, const TileIndex& t);
cli::AtlasParameters tileatlas(const View& v, const TileIndex& t);

// Writes the checked tile's PNG to f on the engine with settings; name is
// for messages. Returns the engine's status: anything but done leaves a
// short file to throw away. A failed write throws Failure.
render::Status writetile(FILE* f, const std::string& name, const View& v, const TileIndex& t,
                         const render::RenderSettings& settings);

}  // namespace zx::tiles
