// SPDX-License-Identifier: MIT
// The window back end, as the rest of the program sees it. It is a module
// of its own, loaded the first time a window is asked for: SDL and Xlib
// bring some fifty shared libraries into a process, and mapping them would
// cost every headless run, every `zorpinex render` and every --version
// several milliseconds.
#pragma once
#include <memory>
#include <string>

#include "host/options.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// A window open on the machine's screen, with Ctrl+C, SIGTERM and the close
// button turned into a stop request for the program. Closing it (the
// destructor) closes the window and the sound device.
class WindowSession {
 public:
  virtual ~WindowSession() = default;
  virtual pc::Host& host() = 0;
};

// The module's file name, and where it is looked for: in
// ../lib/zorpinex/modules from an installed program (one in a folder named
// bin), beside the program anywhere else (a build tree).
inline constexpr const char* kWindowModuleName = "zorpinex-window.so";
inline constexpr const char* kWindowModuleDir = "../lib/zorpinex/modules";

// What the program and the module must agree on: the seam's version and
// the sizes of what crosses it. A module from another build is refused,
// not called.
struct WindowModuleCheck {
  int interface = 2;  // raised whenever the entry points or their types change
  unsigned long options = sizeof(HostOptions);
  unsigned long machine = sizeof(pc::Machine);
  bool operator==(const WindowModuleCheck&) const = default;
};

// The module's entry points, under C names.
struct WindowModule {
  // True when a display server can be reached; otherwise false, with the
  // one line that names the display that could not be opened.
  bool (*displayAvailable)(std::string& problem);
  // Opens the window, or returns null with a one-line error.
  WindowSession* (*open)(const HostOptions& options, pc::Machine& machine, std::string& error);
};

// Loads the module once; null, with a one-line error, when it is missing,
// in a place or a file others may change, damaged, from another build of
// the program, or cannot be linked.
const WindowModule* loadWindowModule(std::string& error);

// The window, when the module loads and a display can be reached.
std::unique_ptr<WindowSession> openWindow(const HostOptions& options, pc::Machine& machine,
                                          std::string& error);

}  // namespace host
