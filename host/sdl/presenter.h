// SPDX-License-Identifier: MIT
// The window and how the virtual screen is drawn into it (see ScalePlan),
// black around it. Sized in the renderer's pixels, so high-DPI screens stay
// sharp. The window appears with the first frame, sized for it unless a
// size was remembered; it knows where it is, whether it is fullscreen, and
// whether anyone can see it.
#pragma once
#include <SDL.h>

#include <optional>
#include <string>

#include "host/common/layout.h"
#include "host/sdl/icon.h"
#include "host/sdl/windowstate.h"
#include "host/sdl/x11desktop.h"
#include "pc/screen.h"

namespace host {

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Creates the window, not yet shown; empty string or why not. A
  // remembered state gives its place, size and fullscreen; fullscreen asks
  // for fullscreen in any case.
  std::string open(const std::string& title, const std::optional<WindowState>& remembered,
                   bool fullscreen, ScaleMode scale);
  void setTitle(const std::string& title);
  void toggleFullscreen();
  bool fullscreen() const;
  // The first frame has been shown.
  bool shown() const { return shown_; }
  // Shown, not minimised and not wholly covered.
  bool visible();
  // Draws the frame and shows it (showing the window the first time).
  void show(const pc::RgbImage& frame);
  // The renderer lost its textures (device reset): make them again.
  void dropTextures();
  // A window event: keeps track of the place and size out of fullscreen.
  void windowEvent(const SDL_WindowEvent& e);
  // What to remember of the window; nothing before it was shown.
  std::optional<WindowState> state();
  // The screen saver may start, or not.
  void allowScreenSaver(bool allow);
  // The window's icon, in every size given.
  void setIcon(const WindowIconImage* images, int count);

 private:
  bool ensureTexture(SDL_Texture*& tex, Size& have, Size want, int access);
  void firstShow(Size frame);
  void noteGeometry();
  WindowState fitRemembered();
  // Fullscreen without a window manager: a borderless window over the
  // whole display.
  void enterDesktopWindow();
  void leaveDesktopWindow();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  Size sourceSize_, stageSize_;
  bool targets_ = false;
  bool software_ = false;  // SDL's own renderer, in this process's memory
  ScaleMode scale_ = ScaleMode::Sharp;
  X11Desktop x11_;
  bool shown_ = false;
  bool placed_ = false;  // the size and place came from a remembered state
  bool wantFullscreen_ = false;
  bool desktopWindow_ = false;  // the borderless stand-in for fullscreen
  WindowState windowed_;        // place and size out of fullscreen
  bool haveWindowed_ = false;
};

}  // namespace host
