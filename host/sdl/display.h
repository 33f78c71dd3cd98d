// SPDX-License-Identifier: MIT
// Whether a window can open, and if not, which display could not be opened,
// in one line.
#pragma once
#include <string>

namespace host {

// True when a display server can be reached; otherwise false and the one
// line that says why.
bool displayAvailable(std::string& problem);

// The line for a display that could not be opened, from the variables that
// name it (null or empty when unset) and SDL's own error: the X display
// and the Wayland display tried, as SDL_VIDEODRIVER lets SDL try them.
std::string displayProblem(const char* x11, const char* wayland, const char* driver,
                           const std::string& sdlError);

}  // namespace host
