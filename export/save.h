// SPDX-License-Identifier: MIT
// The save command and the numbered file names.
#pragma once

#include <cstdio>
#include <functional>

#include "export/state.h"
#include "zorpinex/gifwriter.h"

namespace zx {

inline auto& gifname = savestate.gifname;

// Saves the screen as the first free zorpin0N.gif and says how it went.
void save2gif();
// The save command around any writer of the file's bytes: the first free
// name, a new file, write (which returns what export/gif.h's writegif
// returns), the close, the chime and the key it waits for, then the two
// lines that tell the outcome.
void savewith(const std::function<int(gif::Sink&)>& write);
void getfile();
// Opens name for writing as a new file: never one that exists, and never
// through a link; nullptr when it cannot.
std::FILE* createnew(const char* name);

}  // namespace zx
