// The SDL2 window back end.
#pragma once
#include "host/options.h"
#include "pc/machine.h"

namespace host {

// True when a display server can be reached.
bool displayAvailable();
// Runs the program in a window; returns the exit status.
int runWindowed(const HostOptions& options, pc::Machine& machine);

}  // namespace host
