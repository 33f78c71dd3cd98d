#include "host/sdl/presenter.h"

namespace host {

Presenter::~Presenter() {
  dropTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

std::string Presenter::open(const std::string& title, bool fullscreen) {
  SDL_Rect desk{0, 0, 1024, 768};
  if (SDL_GetDisplayBounds(0, &desk) != 0) desk = {0, 0, 1024, 768};
  const Size size = initialWindowSize({desk.w, desk.h});
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                             size.h, flags);
  if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // No vertical sync: a present must never hold up the program, which
  // presents from inside its own loops.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return std::string("cannot draw in the window: ") + SDL_GetError();
  targets_ = SDL_RenderTargetSupported(renderer_);
  return "";
}

void Presenter::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Presenter::toggleFullscreen() {
  if (!window_) return;
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Presenter::dropTextures() {
  if (source_) SDL_DestroyTexture(source_);
  if (stage_) SDL_DestroyTexture(stage_);
  source_ = stage_ = nullptr;
  sourceSize_ = stageSize_ = {};
}

bool Presenter::ensureTexture(SDL_Texture*& tex, Size& have, Size want, int access) {
  if (tex && have == want) return true;
  if (tex) SDL_DestroyTexture(tex);
  tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, want.w, want.h);
  have = tex ? want : Size{};
  return tex != nullptr;
}

void Presenter::show(const pc::RgbImage& frame) {
  if (!renderer_ || frame.width <= 0 || frame.height <= 0) return;
  const Size src{frame.width, frame.height};
  if (!ensureTexture(source_, sourceSize_, src, SDL_TEXTUREACCESS_STREAMING)) return;
  SDL_UpdateTexture(source_, nullptr, frame.pixels.data(), frame.width * 4);

  Size out;
  if (SDL_GetRendererOutputSize(renderer_, &out.w, &out.h) != 0) return;
  const Rect r = screenRect(out);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  const Size stage = sharpStage(src, {r.w, r.h});

  SDL_Texture* last = source_;
  if (stage == Size{r.w, r.h}) {
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);  // whole multiples: exact
  } else if (stage == src || !targets_) {
    // Smaller than the source (or no render targets): one smooth step.
    SDL_SetTextureScaleMode(source_, targets_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  } else if (ensureTexture(stage_, stageSize_, stage, SDL_TEXTUREACCESS_TARGET)) {
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(stage_, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(renderer_, stage_);
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    last = stage_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, last, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
