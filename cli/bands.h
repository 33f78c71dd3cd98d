// SPDX-License-Identifier: MIT
// A picture for a file: its rows from the top down, from the engine's bands,
// with the engine's failures as the command's.
#pragma once
#include "zorpinex/engine.h"

namespace zx::cli {

// As render::renderrows (range: some of the rows, as in the whole picture);
// a picture the engine could not compute is a failure of the command (one
// line, status 1), never a short file.
void computerows(const render::PictureDescription& desc, const render::RenderSettings& settings,
                 const render::RowPut& put,
                 const render::Progress& progress, const render::RowRange& range = {});

}  // namespace zx::cli
