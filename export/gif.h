// SPDX-License-Identifier: MIT
// The save's GIF: the picture read back from the screen, row by row, into
// the GIF writer, with the colour registers as its table and the progress
// stripes drawn as the rows go.
#pragma once

#include <memory_resource>

#include "export/state.h"
#include "zorpinex/gifwriter.h"

namespace zx {

inline int& saveflag = savestate.saveflag;

// What a save came to, as saveflag holds it.
constexpr int kSaved = 1, kNoFreeName = 2, kCannotOpen = 3, kNoMemory = 4, kCannotWrite = 5;

// The screen's top-left iwidth x iheight pixels into out, a GIF87a file
// with a logical screen of swidth x sheight and the colour registers as
// they are now (cycled or not) as its global table; the stripes at both
// edges grow down the screen as rows go out. Returns kSaved, kNoMemory or
// kCannotWrite.
int writegif(gif::Sink& out, int swidth, int sheight, int iwidth, int iheight,
             std::pmr::memory_resource* workspace = std::pmr::get_default_resource());

}  // namespace zx
