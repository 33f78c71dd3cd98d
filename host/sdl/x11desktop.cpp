// SPDX-License-Identifier: MIT
#include "host/sdl/x11desktop.h"

#include <SDL_syswm.h>

#include <cstring>
#include <vector>

#ifdef ZX_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#endif

namespace host {

#ifdef ZX_HAVE_X11

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

// A window named in a property may be gone by the time it is asked about;
// that is an answer here, not a reason to end the program.
bool g_xError = false;
extern "C" int noteXError(Display*, XErrorEvent*) {
  g_xError = true;
  return 0;
}

// The first window in a WINDOW property, or 0.
Window windowProperty(Display* d, Window w, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window result = 0;
  if (XGetWindowProperty(d, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_WINDOW && format == 32 && count == 1)
      result = Window(reinterpret_cast<unsigned long*>(data)[0]);
    XFree(data);
  }
  return result;
}

bool atomListed(Display* d, Window w, Atom list, Atom wanted) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, w, list, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<unsigned long*>(data);
      for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    XFree(data);
  }
  return found;
}

// _NET_FRAME_EXTENTS of the window: left, right, top, bottom.
bool readFrameExtents(Display* d, Window w, FrameSizes& frame) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool got = false;
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  if (XGetWindowProperty(d, w, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      const auto* v = reinterpret_cast<long*>(data);
      frame = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
      got = true;
    }
    XFree(data);
  }
  return got;
}

}  // namespace

X11Desktop::~X11Desktop() {
  if (display_) XCloseDisplay(dpy(display_));
}

void X11Desktop::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (display_) XCloseDisplay(dpy(display_));  // a window made again
  display_ = sdlDisplay_ = nullptr;
  window_ = 0;
  covered_ = false;
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* d = XOpenDisplay(DisplayString(info.info.x11.display));
  if (!d) return;
  display_ = d;
  sdlDisplay_ = info.info.x11.display;
  window_ = info.info.x11.window;
  XSelectInput(d, Window(window_), VisibilityChangeMask);
  XFlush(d);
}

bool X11Desktop::windowManager() {
  if (!display_) return true;
  Display* d = dpy(display_);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
  const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  const Window root = DefaultRootWindow(d);
  XSync(d, False);
  g_xError = false;
  auto* old = XSetErrorHandler(noteXError);
  // A window manager names a window of its own on the root window, and
  // that window names itself: a name left behind by one that has gone
  // points nowhere.
  const Window wm = windowProperty(d, root, check);
  bool running = wm != 0 && windowProperty(d, wm, check) == wm;
  XSync(d, False);
  if (g_xError) running = false;
  XSetErrorHandler(old);
  return running && atomListed(d, root, supported, fullscreen);
}

bool X11Desktop::covered() {
  if (!display_) return false;
  Display* d = dpy(display_);
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == VisibilityNotify) covered_ = e.xvisibility.state == VisibilityFullyObscured;
  }
  return covered_;
}

void X11Desktop::resumeScreenSaver() {
  if (!sdlDisplay_) return;
  int event = 0, error = 0;
  Display* d = dpy(sdlDisplay_);
  // The hold is counted per connection: only SDL's can let it go.
  if (XScreenSaverQueryExtension(d, &event, &error)) {
    XScreenSaverSuspend(d, False);
    XFlush(d);
  }
}

bool X11Desktop::frameOrigin(int& x, int& y) {
  if (!display_) return false;
  Display* d = dpy(display_);
  Window child = 0;
  int cx = 0, cy = 0;
  if (!XTranslateCoordinates(d, Window(window_), DefaultRootWindow(d), 0, 0, &cx, &cy, &child))
    return false;
  FrameSizes frame;
  readFrameExtents(d, Window(window_), frame);
  x = cx - frame.left;
  y = cy - frame.top;
  return true;
}

bool X11Desktop::frameSizes(FrameSizes& frame) {
  if (!display_ || !windowManager()) return false;
  Display* d = dpy(display_);
  if (readFrameExtents(d, Window(window_), frame)) return true;
  // A window manager of the desktop standards answers this for a window
  // that is not shown yet, with the frame it will give it.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = Window(window_);
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  for (int waited = 0; waited < 200; waited += 5) {
    SDL_Delay(5);
    if (readFrameExtents(d, Window(window_), frame)) return true;
  }
  return false;
}

void X11Desktop::setIcons(const WindowIconImage* images, int count) {
  if (!display_) return;
  // _NET_WM_ICON: width, height and the ARGB pixels of each picture in
  // turn, every value a long of the client's, whatever its size.
  std::vector<unsigned long> data;
  for (int i = 0; i < count; ++i) {
    const int n = images[i].size * images[i].size;
    data.push_back(static_cast<unsigned long>(images[i].size));
    data.push_back(static_cast<unsigned long>(images[i].size));
    const unsigned char* p = images[i].rgba;
    for (int k = 0; k < n; ++k, p += 4)
      data.push_back(static_cast<unsigned long>(p[3]) << 24 | static_cast<unsigned long>(p[0]) << 16 |
                     static_cast<unsigned long>(p[1]) << 8 | p[2]);
  }
  Display* d = dpy(display_);
  XChangeProperty(d, Window(window_), XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  XFlush(d);
}

#else  // no Xlib at build time

X11Desktop::~X11Desktop() = default;
void X11Desktop::open(SDL_Window*) {}
bool X11Desktop::windowManager() { return true; }
bool X11Desktop::covered() { return false; }
bool X11Desktop::frameOrigin(int&, int&) { return false; }
bool X11Desktop::frameSizes(FrameSizes&) { return false; }
void X11Desktop::resumeScreenSaver() {}
void X11Desktop::setIcons(const WindowIconImage*, int) {}

#endif

}  // namespace host
