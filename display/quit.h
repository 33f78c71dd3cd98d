// SPDX-License-Identifier: MIT
// The one way the user ends the program: text screen restored, farewell
// text, exit status 0.
#pragma once

namespace zx {

[[noreturn]] void quitprogram();
// The farewell text, which also says whether the BIOS pixel reader was chosen.
void altgetpixelmessage();

}  // namespace zx
