// SPDX-License-Identifier: MIT
// The program's entry: the command-line switch, the start-up checks and the
// main loop. Host options have been taken out of argv already.
#pragma once
#include <functional>

#include "params/set.h"

namespace zx {

// What the program is told by whoever starts it, beside its own argument.
struct ProgramSettings {
  int renderthreads = 0;  // worker threads for pictures, 0 = one per core
  render::Path renderpath = render::fastestpath();  // the vector code pictures are computed with
  // Told the parameter set of every picture as it begins; empty for none.
  std::function<void(const Parameters&)> onpicture;
};

int coprocessor();
// The ROM's 8 x 16 character set into font, for every graphics-mode text
// routine.
void fetchfont();
// Runs the program; ends by throwing pc::Exit (the process exit). A request
// from outside to stop (the window closed, a terminating signal) ends it as
// a quit from the menus does.
[[noreturn]] void zorpinexmain(int argc, char** argv, const ProgramSettings& settings = {});
// 1 when the first argument selects the BIOS pixel reader (its first or
// second character is g or G).
int switchselectsbios(int argc, char** argv);

}  // namespace zx
