// The SDL2 window back end.
#pragma once
#include <memory>
#include <string>

#include "host/options.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace host {

// True when a display server can be reached.
bool displayAvailable();

// A window open on the machine's screen, with Ctrl+C, SIGTERM and the close
// button turned into a stop request for the program. Closing it (the
// destructor) closes the window and the sound device.
class WindowSession {
 public:
  virtual ~WindowSession() = default;
  virtual pc::Host& host() = 0;
};

// Opens the window, or returns null with a one-line error.
std::unique_ptr<WindowSession> openWindow(const HostOptions& options, pc::Machine& machine,
                                          std::string& error);

}  // namespace host
