// SPDX-License-Identifier: MIT
// The window module's entry points, under C names so that the program finds
// them with dlsym (see host/window.h).
#include "host/sdl/display.h"
#include "host/sdl/sdl_host.h"

extern "C" {

void zx_window_check(host::WindowModuleCheck* check) { *check = host::WindowModuleCheck{}; }

bool zx_window_display_available(std::string& problem) { return host::displayAvailable(problem); }

host::WindowSession* zx_window_open(const host::HostOptions& options, pc::Machine& machine, std::string& error) {
  return host::openSdlWindow(options, machine, error).release();
}

}  // extern "C"
