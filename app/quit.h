// The one way the user ends the program: text screen restored, farewell
// text, exit status 0.
#pragma once

namespace zx {

[[noreturn]] void quitprogram();

}  // namespace zx
