#include "host/sdl/sdl_host.h"

#include <cstdio>
#include <cstdlib>

namespace host {

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

int runWindowed(const HostOptions&, pc::Machine&) {
  std::fprintf(stderr, "zorpinex: the window back end is not available yet; use --headless\n");
  return 2;
}

}  // namespace host
