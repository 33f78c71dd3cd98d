// SPDX-License-Identifier: MIT
// The SDL2 window back end: what the window module offers the program
// (see host/window.h).
#pragma once
#include <memory>
#include <string>

#include "host/options.h"
#include "host/window.h"
#include "pc/machine.h"

namespace host {

// Opens the window, or returns null with a one-line error.
std::unique_ptr<WindowSession> openSdlWindow(const HostOptions& options, pc::Machine& machine,
                                             std::string& error);

}  // namespace host
