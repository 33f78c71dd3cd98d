// SPDX-License-Identifier: MIT
// A whole picture of either command as the PNG it writes: the render
// command's (the parameter set in its text chunks) and the atlas command's
// (its names in the chunks, coloured by what it shows), so that whatever
// else makes one, a tile or the tile server's poster, writes the same file.
#pragma once
#include <cstdio>
#include <string>

#include "cli/atlasparams.h"
#include "cli/pngfile.h"
#include "params/set.h"
#include "zorpinex/engine.h"

namespace zx::cli {

// The chunks the render command labels a picture with.
TextChunks picturechunks(const Parameters& p);
// The chunks the atlas command labels an atlas with.
TextChunks atlaschunks(const AtlasParameters& p);

// The picture of the corrected set fp, with chunks, to f; name is for
// messages. Returns the engine's status: anything but done leaves a short
// file to throw away. A failed write throws Failure.
render::Status writepicturepng(FILE* f, const std::string& name, const Parameters& fp, const TextChunks& chunks,
                               const render::RenderSettings& settings);
// The atlas p (checked; without its overlay) the same way.
render::Status writeatlaspng(FILE* f, const std::string& name, const AtlasParameters& p, const TextChunks& chunks,
                             const render::RenderSettings& settings);

}  // namespace zx::cli
