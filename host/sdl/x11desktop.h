// SPDX-License-Identifier: MIT
// What the X server tells about the window that SDL does not: whether a
// window manager that can make windows fullscreen is running, and whether
// the window is wholly covered by others. Asked on a connection of its own,
// so SDL's events are never touched. Off X11 (or built without Xlib) there
// is always a window manager and the window is never covered.
#pragma once
#include <SDL.h>

#include "host/sdl/icon.h"
#include "host/sdl/windowstate.h"

namespace host {

class X11Desktop {
 public:
  X11Desktop() = default;
  ~X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;

  // Connects to SDL's X server, if it has one, and watches the window.
  void open(SDL_Window* window);
  bool windowManager();
  // Reads what the server said since the last call.
  bool covered();
  // SDL lets the screen saver go again only through the session bus when
  // it has one, even if it held it off through the X server: undo that too.
  void resumeScreenSaver();
  // Where the window's frame (its decorations, if any) begins on the
  // desktop: a window placed there by the window manager comes back where
  // it was. False when it cannot be told.
  bool frameOrigin(int& x, int& y);
  // The frame the window manager gives the window, asked for (and waited
  // for, a fifth of a second at most) before the window is first shown.
  // False without a window manager or an answer.
  bool frameSizes(FrameSizes& frame);
  // The window's icon in every size given, where SDL sets only one.
  void setIcons(const WindowIconImage* images, int count);

 private:
  void* display_ = nullptr;     // Display*, kept out of this header
  void* sdlDisplay_ = nullptr;  // SDL's own connection
  unsigned long window_ = 0;
  bool covered_ = false;
};

}  // namespace host
