// SPDX-License-Identifier: MIT
// A poster as the server takes it: /png/phase.png or /png/atlas.png with
// the explorer's address in the query and the poster's size=WxH, the PNG
// the render command, or the atlas command, writes of the address's
// rectangle for the same names.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/tiles/view.h"
#include "zorpinex/engine.h"

namespace zx::serve {

// A poster's largest side, either way.
constexpr int kMaxPosterSide = 4096;

// Whether target (path and query, as sent) asks for a poster at all.
bool isposterpath(std::string_view target);

// Reads a poster's target into v. Empty, or why it is refused in one line;
// notfound is set when the path names no poster (then 404).
std::string readposter(std::string_view target, tiles::View& v, bool& notfound);

// Writes the poster of v (read by readposter) to f; anything but done
// leaves a short file to throw away. A failed write throws Failure.
render::Status writeposter(FILE* f, const tiles::View& v, const render::RenderSettings& settings);

}  // namespace zx::serve
