// SPDX-License-Identifier: MIT
#include "host/sdl/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/sdl/quietstderr.h"

namespace host {

namespace {

constexpr const char* kNoDisplay =
    "no display to open a window on; run with --headless for a run without one";
constexpr const char* kHeadless = "; run with --headless for a run without one";

bool set(const char* v) { return v && *v; }

// SDL_VIDEODRIVER may name several drivers, tried in turn.
bool driverTried(const char* driver, const char* name) {
  if (!set(driver)) return true;
  std::istringstream list(driver);
  for (std::string d; std::getline(list, d, ',');)
    if (d == name) return true;
  return false;
}

}  // namespace

std::string displayProblem(const char* x11, const char* wayland, const char* driver,
                           const std::string& sdlError) {
  std::string tried;
  if (set(x11) && driverTried(driver, "x11")) tried = std::string("display ") + x11;
  if (set(wayland) && driverTried(driver, "wayland"))
    tried += (tried.empty() ? "" : " nor ") + std::string("Wayland display ") + wayland;
  if (!tried.empty()) return "cannot open " + tried + kHeadless;
  if (set(driver))
    return std::string("cannot open a window with SDL_VIDEODRIVER=") + driver +
           (sdlError.empty() ? "" : " (" + sdlError + ")") + kHeadless;
  return kNoDisplay;
}

bool displayAvailable(std::string& problem) {
  static int state = -1;
  static std::string why;
  if (state < 0) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    state = 0;
    // Without a display server to name there is nothing to try, and trying
    // makes the libraries print messages of their own. A driver named
    // explicitly (a console without X, say) is still tried.
    if (!set(x11) && !set(wayland) && !set(driver)) {
      why = kNoDisplay;
    } else {
      // Our own handlers take Ctrl+C, SIGTERM and SIGHUP (see StopSignals).
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      // The screen saver is held off only while there is something to watch
      // (see SdlHost::settle), not for the whole run.
      SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
      bool up = false;
      {
        // A driver that fails may say so on standard error itself
        // (libwayland does, without XDG_RUNTIME_DIR): the display named
        // below says it better.
        QuietStderr quiet;
        up = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      }
      const char* d = up ? SDL_GetCurrentVideoDriver() : nullptr;
      if (!up) {
        why = displayProblem(x11, wayland, driver, SDL_GetError());
        // What the drivers tried left behind (a session bus connection)
        // goes with SDL: nothing else of it is up yet.
        SDL_Quit();
      } else if (d && (std::strcmp(d, "dummy") == 0 || std::strcmp(d, "offscreen") == 0)) {
        // A window nobody can see is no window: those drivers are for tests
        // of SDL itself, and --headless is ours. SDL falls back on one of
        // them when the display named cannot be opened; one asked for by
        // name is simply no display.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = set(driver) && driverTried(driver, d) ? kNoDisplay
                                                    : displayProblem(x11, wayland, driver, "");
      } else {
        state = 1;
      }
    }
  }
  if (!state) problem = why;
  return state == 1;
}

}  // namespace host
