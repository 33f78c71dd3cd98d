// SPDX-License-Identifier: MIT
#include "host/sdl/presenter.h"

#include <algorithm>

namespace host {

namespace {

SDL_Rect displayBounds(int index) {
  SDL_Rect r{0, 0, 1024, 768};
  if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &r) != 0) r = {0, 0, 1024, 768};
  return r;
}

// A remembered place is kept only if a good part of the window is on some
// display now (displays come and go between runs).
bool onSomeDisplay(const WindowState& s) {
  constexpr int kEnough = 64;
  for (int i = 0; i < std::max(1, SDL_GetNumVideoDisplays()); ++i) {
    const SDL_Rect b = displayBounds(i);
    const int w = std::min(s.x + s.w, b.x + b.w) - std::max(s.x, b.x);
    const int h = std::min(s.y + s.h, b.y + b.h) - std::max(s.y, b.y);
    if (w >= kEnough && h >= kEnough) return true;
  }
  return false;
}

}  // namespace

Presenter::~Presenter() {
  dropTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

std::string Presenter::open(const std::string& title, const std::optional<WindowState>& remembered,
                            bool fullscreen, ScaleMode scale) {
  scale_ = scale;
  const SDL_Rect desk = displayBounds(0);
  int x = int(SDL_WINDOWPOS_CENTERED), y = int(SDL_WINDOWPOS_CENTERED), w = 640, h = 480;
  if (remembered) {
    w = std::clamp(remembered->w, kMinWindowW, std::max(kMinWindowW, desk.w));
    h = std::clamp(remembered->h, kMinWindowH, std::max(kMinWindowH, desk.h));
    if (onSomeDisplay(*remembered)) {
      x = remembered->x;
      y = remembered->y;
    }
    placed_ = true;
    windowed_ = {x, y, w, h, false};
  }
  wantFullscreen_ = fullscreen || (remembered && remembered->fullscreen);
  // Hidden until the first frame, so that the window opens at the size of
  // what it shows first.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
  if (remembered) {
    x11_.open(window_);
    const WindowState fit = fitRemembered();
    if (!(fit == windowed_)) {
      // A window manager puts a new window's frame where it is asked to; a
      // hidden window resized is placed by its contents instead. So the
      // window is made again, at the size and place that fit.
      SDL_DestroyWindow(window_);
      windowed_ = fit;
      window_ = SDL_CreateWindow(title.c_str(), fit.x, fit.y, fit.w, fit.h, flags);
      if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    }
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
  // SDL's software renderer would otherwise hand every frame, the whole
  // window of it, to an OpenGL texture to be drawn again (in software too,
  // on a machine without a GPU): the X server's shared memory takes it
  // as it is, for a fraction of the time. The variable of the same name
  // still decides.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // No vertical sync: a present must never hold up the program, which
  // presents from inside its own loops.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) return std::string("cannot draw in the window: ") + SDL_GetError();
  targets_ = SDL_RenderTargetSupported(renderer_);
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // Last: a renderer may make the window again, under another X window.
  x11_.open(window_);
  return "";
}

// A remembered size near the desktop's: the window manager's frame must fit
// as well, or the bottom of the window (or its title bar) is off the screen.
// Only then is the frame asked for: the answer may take a moment.
WindowState Presenter::fitRemembered() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = displayBounds(0);
  constexpr int kFrameAtMost = 128;
  if (windowed_.w + kFrameAtMost <= usable.w && windowed_.h + kFrameAtMost <= usable.h) return windowed_;
  FrameSizes frame;
  x11_.frameSizes(frame);
  return fitFrame(windowed_, {usable.x, usable.y, usable.w, usable.h}, frame);
}

void Presenter::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Presenter::setIcon(const WindowIconImage* images, int count) {
  if (!window_ || count <= 0) return;
  // SDL takes one picture: the one of kWindowIconSize, or else the last.
  const WindowIconImage* one = &images[count - 1];
  for (int i = 0; i < count; ++i)
    if (images[i].size == kWindowIconSize) one = &images[i];
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(one->rgba), one->size,
                                                      one->size, 32, one->size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  SDL_SetWindowIcon(window_, s);
  SDL_FreeSurface(s);
  // The X server takes them all, and the desktop picks its size.
  x11_.setIcons(images, count);
}

void Presenter::allowScreenSaver(bool allow) {
  if (allow) {
    SDL_EnableScreenSaver();
    x11_.resumeScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

bool Presenter::fullscreen() const {
  return window_ && (desktopWindow_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN));
}

bool Presenter::visible() {
  if (!window_ || !shown_) return false;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return false;
  return !x11_.covered();
}

void Presenter::firstShow(Size frame) {
  shown_ = true;
  if (!placed_) {
    const SDL_Rect desk = displayBounds(0);
    const Size size = initialWindowSize({desk.w, desk.h}, frame);
    SDL_SetWindowSize(window_, size.w, size.h);
    SDL_SetWindowPosition(window_, int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED));
  }
  SDL_ShowWindow(window_);
  // SDL's X11 driver loses a minimum size given before the window first
  // appears: it is given again.
  SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
  noteGeometry();
  if (wantFullscreen_) toggleFullscreen();
}

void Presenter::noteGeometry() {
  if (!window_ || !shown_ || fullscreen()) return;
  if (SDL_GetWindowFlags(window_) &
      (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
    return;
  if (!x11_.frameOrigin(windowed_.x, windowed_.y))
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  haveWindowed_ = true;
}

void Presenter::windowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      noteGeometry();
      break;
    default:
      break;
  }
}

std::optional<WindowState> Presenter::state() {
  noteGeometry();
  if (!haveWindowed_) return std::nullopt;
  WindowState s = windowed_;
  s.fullscreen = fullscreen();
  return s;
}

void Presenter::toggleFullscreen() {
  if (!window_) return;
  if (desktopWindow_) {
    leaveDesktopWindow();
  } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window_, 0);
  } else {
    noteGeometry();
    // Fullscreen is the window manager's business; without one, asking
    // for it does nothing at all.
    if (x11_.windowManager())
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    else
      enterDesktopWindow();
  }
}

void Presenter::enterDesktopWindow() {
  const SDL_Rect b = displayBounds(SDL_GetWindowDisplayIndex(window_));
  desktopWindow_ = true;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, b.x, b.y);
  SDL_SetWindowSize(window_, b.w, b.h);
  SDL_RaiseWindow(window_);
}

void Presenter::leaveDesktopWindow() {
  desktopWindow_ = false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  if (haveWindowed_) {
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  }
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
  if (!shown_) firstShow(src);
  if (!ensureTexture(source_, sourceSize_, src, SDL_TEXTUREACCESS_STREAMING)) return;
  SDL_UpdateTexture(source_, nullptr, frame.pixels.data(), frame.width * 4);

  Size out;
  if (SDL_GetRendererOutputSize(renderer_, &out.w, &out.h) != 0) return;
  const ScalePlan plan = scalePlan(scale_, src, out);
  const SDL_Rect dst{plan.dest.x, plan.dest.y, plan.dest.w, plan.dest.h};
  const SDL_ScaleMode last = plan.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;

  SDL_Texture* from = source_;
  if (plan.stage == src || plan.stage == Size{dst.w, dst.h} || !targets_) {
    // One step: nearest neighbour to whole multiples, or one smooth step.
    SDL_SetTextureScaleMode(source_, plan.stage == src ? last : SDL_ScaleModeNearest);
  } else if (ensureTexture(stage_, stageSize_, plan.stage, SDL_TEXTUREACCESS_TARGET)) {
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(stage_, last);
    SDL_SetRenderTarget(renderer_, stage_);
    SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    from = stage_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  if (software_) {
    // Black only around the picture, which covers the rest: in this
    // process's memory every pixel painted costs.
    const SDL_Rect bars[] = {{0, 0, out.w, dst.y},
                             {0, dst.y + dst.h, out.w, out.h - dst.y - dst.h},
                             {0, dst.y, dst.x, dst.h},
                             {dst.x + dst.w, dst.y, out.w - dst.x - dst.w, dst.h}};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& bar : bars)
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  } else {
    // A graphics card (and Mesa's software rasterizer) clears a whole
    // frame for less than it draws into one left as it was.
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, from, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

}  // namespace host
