// The window and how the virtual screen is drawn into it: nearest-neighbour
// up to whole multiples, then one smooth step to the 4:3 rectangle, black
// around it. Sized in the renderer's pixels, so high-DPI screens stay sharp.
#pragma once
#include <SDL.h>

#include <string>

#include "host/sdl/layout.h"
#include "pc/screen.h"

namespace host {

class Presenter {
 public:
  Presenter() = default;
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Creates the window (desktop fullscreen if asked); empty string or why not.
  std::string open(const std::string& title, bool fullscreen);
  void setTitle(const std::string& title);
  void toggleFullscreen();
  // Draws the frame and shows it.
  void show(const pc::RgbImage& frame);
  // The renderer lost its textures (device reset): make them again.
  void dropTextures();

 private:
  bool ensureTexture(SDL_Texture*& tex, Size& have, Size want, int access);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;
  SDL_Texture* stage_ = nullptr;
  Size sourceSize_, stageSize_;
  bool targets_ = false;
};

}  // namespace host
