// SPDX-License-Identifier: MIT
#include "host/sdl/sdl_host.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "host/common/frames.h"
#include "host/screenshot.h"
#include "host/signals.h"
#include "host/sdl/audio.h"
#include "host/sdl/display.h"
#include "host/sdl/icon.h"
#include "host/sdl/idle.h"
#include "host/sdl/keyinput.h"
#include "host/sdl/presenter.h"
#include "host/sdl/windowstate.h"
#include "pc/screen.h"

namespace host {

namespace {

std::string windowTitle(const pc::Vga& v) {
  char buf[96];
  switch (v.kind()) {
    case pc::VideoKind::Text:
      return "zorpinex - 80x25 text";
    case pc::VideoKind::Planar16:
      std::snprintf(buf, sizeof buf, "zorpinex - mode %Xh, %dx%d, 16 colours", unsigned(v.mode()),
                    v.width(), v.height());
      return buf;
    default:
      std::snprintf(buf, sizeof buf, "zorpinex - mode %Xh, %dx%d, 256 colours", unsigned(v.mode()),
                    v.width(), v.height());
      return buf;
  }
}

// What the screen shows, as far as a repaint depends on it.
struct ShownState {
  pc::VideoKind kind = pc::VideoKind::Text;
  int width = 0, height = 0;
  uint64_t vgaGeneration = 0, dacGeneration = 0;
  std::array<uint8_t, 80 * 25 * 2> cells{};
  int cursorCol = -1, cursorRow = -1;
  uint16_t cursorShape = 0;
  bool cursorOn = false;     // shown in this blink phase
  bool textBlinkOn = false;  // blinking characters shown in this phase
  bool blinks = false;       // either phase matters: repaint when it turns
  bool operator==(const ShownState&) const = default;
};

class SdlHost final : public pc::Host {
 public:
  ~SdlHost() override { remember(); }

  std::string open(const HostOptions& opt, pc::Machine& m) {
    statePath_ = windowStatePath();
    std::string problem;
    const std::optional<WindowState> remembered = loadWindowState(statePath_, problem);
    if (!problem.empty()) std::fprintf(stderr, "zorpinex: ignoring %s\n", problem.c_str());
    std::string err =
        presenter_.open(windowTitle(m.vga()), remembered, opt.fullscreen, opt.scale);
    if (!err.empty()) return err;
    presenter_.setIcon(kWindowIcons, kWindowIconCount);
    shots_ = {opt.screenshotDir, opt.screenshotAspect};
    SDL_StartTextInput();
    if (!opt.mute && opt.volume > 0) {
      if (std::string a = audio_.open(opt.volume); !a.empty())
        std::fprintf(stderr, "zorpinex: no sound (%s); trying again at the next tone\n", a.c_str());
    }
    start_ = Clock::now();
    opened_ = true;
    return "";
  }

  void waitKey(pc::Machine& m) override {
    checkOwed_ = true;
    idle_.waiting();
    for (;;) {
      pump(m);
      if (!m.keys().empty()) return;
      maybePresent(m);
      // Sleeps on the event queue: no CPU while the user thinks.
      SDL_WaitEventTimeout(nullptr, sleepMs(nowMs()));
    }
  }

  void pollKeys(pc::Machine& m) override {
    // The renderer tests the keyboard after every column: pumping the
    // events every time would cost more than the column.
    idle_.polled(nowMs());
    if (nowMs() - lastPump_ >= kPumpMs) pump(m);
    checkOwed_ = true;
    maybePresent(m);
  }

  void delay(pc::Machine& m, unsigned ms) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    checkOwed_ = true;
    for (;;) {
      pump(m);
      maybePresent(m);
      const auto now = Clock::now();
      if (now >= deadline) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
      const int t = std::min(int(left.count()), sleepMs(nowMs()));
      if (t >= 2)
        SDL_WaitEventTimeout(nullptr, t - 1);
      else  // the last millisecond precisely
        std::this_thread::sleep_until(std::min(deadline, now + std::chrono::milliseconds(1)));
    }
  }

  void speaker(pc::Machine&, unsigned hz) override { audio_.tone(hz, nowMs()); }
  void beep(pc::Machine&) override { audio_.beep(nowMs()); }

  uint64_t nowMs() override {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  }

  void modeChanged(pc::Machine& m) override {
    presenter_.setTitle(windowTitle(m.vga()));
    checkOwed_ = true;
  }

  // The screen is to be shown at the program's first call: the window
  // appears then, sized for the mode the program chose.
  void presentNow(pc::Machine&) {
    lastCheck_ = 0;
    forceRedraw_ = true;
    checkOwed_ = true;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr uint64_t kPumpMs = 2;
  static constexpr int kWaitCapMs = 50;     // signals are seen this soon

  void pump(pc::Machine& m) {
    const uint64_t now = nowMs();
    lastPump_ = now;
    SDL_Event e;
    words_.clear();
    bool quit = false;  // the window closed, or a stop signal
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
          else forceRedraw_ = true;  // resized, exposed, shown, restored...
          presenter_.windowEvent(e.window);
          break;
        case SDL_MOUSEMOTION:
          idle_.pointerMoved(now);
          break;
        case SDL_AUDIODEVICEREMOVED:
          if (!e.adevice.iscapture) audio_.lost(e.adevice.which, now);
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          presenter_.dropTextures();
          forceRedraw_ = true;
          break;
        case SDL_KEYDOWN: {
          const WindowKey action = keys_.keyDown(e.key.keysym.scancode, e.key.keysym.mod,
                                                 e.key.repeat != 0, words_);
          if (action == WindowKey::Fullscreen) {
            presenter_.toggleFullscreen();
            forceRedraw_ = true;
          } else if (action == WindowKey::Screenshot) {
            screenshot(m);
          }
          break;
        }
        case SDL_TEXTINPUT:
          keys_.textInput(e.text.text, words_);
          break;
        default:
          break;
      }
    }
    // A full BIOS buffer drops the key, as on the PC.
    for (uint16_t w : words_) m.keys().push(w);
    settle(now);
    if (takeStopRequest()) quit = true;
    // The request goes to the program once and is then the program's: it
    // leaves the screens and says farewell as after a quit from the menus.
    if (quit) throw pc::Exit{0, "", true};
  }

  ShownState capture(pc::Machine& m, uint64_t now) const {
    ShownState s;
    const pc::Vga& v = m.vga();
    s.kind = v.kind();
    s.width = v.width();
    s.height = v.height();
    s.vgaGeneration = v.generation();
    s.dacGeneration = v.dac().generation();
    if (s.kind != pc::VideoKind::Text) return s;
    bool anyBlink = false;
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) {
        const size_t i = size_t(row * 80 + col) * 2;
        s.cells[i] = m.textChar(col, row);
        s.cells[i + 1] = m.textAttr(col, row);
        anyBlink |= (s.cells[i + 1] & 0x80) != 0;
      }
    const bool cursorShown = m.cursorVisible() && m.cursorCol() >= 0 && m.cursorCol() < 80 &&
                             m.cursorRow() >= 0 && m.cursorRow() < 25;
    if (cursorShown) {
      s.cursorCol = m.cursorCol();
      s.cursorRow = m.cursorRow();
      s.cursorShape = m.cursorShape();
      s.cursorOn = cursorPhaseOn(now);
    }
    if (anyBlink) s.textBlinkOn = blinkPhaseOn(now);
    s.blinks = cursorShown || anyBlink;
    return s;
  }

  // The pointer, the screen saver and the sound device follow the pace of
  // the program and of the user.
  void settle(uint64_t now) {
    const bool full = presenter_.fullscreen();
    const bool pointer = idle_.pointerShown(now, full);
    if (pointer != pointerShown_) {
      SDL_ShowCursor(pointer ? SDL_ENABLE : SDL_DISABLE);
      pointerShown_ = pointer;
    }
    // Nobody watches a minimised or covered window.
    const bool saver = !visible_ || idle_.screensaverAllowed(now, full);
    if (saver != saverAllowed_) {
      presenter_.allowScreenSaver(saver);
      saverAllowed_ = saver;
    }
    audio_.idle(now);
  }

  // The window's place, size and fullscreen, for the next run.
  void remember() {
    if (!opened_ || statePath_.empty()) return;
    const std::optional<WindowState> s = presenter_.state();
    if (!s) return;
    if (std::string err = saveWindowState(statePath_, *s); !err.empty())
      std::fprintf(stderr, "zorpinex: cannot remember the window: %s\n", err.c_str());
  }

  void maybePresent(pc::Machine& m) {
    const uint64_t now = nowMs();
    if (now < lastCheck_ + frameMs_) return;
    lastCheck_ = now;
    checkOwed_ = false;
    // Minimised or covered: nothing to draw until someone can see it.
    visible_ = !presenter_.shown() || presenter_.visible();
    if (!visible_) {
      forceRedraw_ = true;
      return;
    }
    ShownState s = capture(m, now);
    const bool changed = !shownValid_ || !(s == shown_);
    if (!changed && !forceRedraw_) return;
    const auto t0 = Clock::now();
    if (changed || frame_.pixels.empty()) {
      pc::ScreenOptions opt;
      opt.nineDotText = true;
      opt.blinkVisible = s.textBlinkOn || !s.blinks;
      opt.cursorVisible = s.cursorOn;
      pc::renderScreen(m, opt, frame_);
    }
    presenter_.show(frame_);
    const auto cost = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0);
    frameMs_ = framePeriodMs(uint64_t(cost.count()));
    shown_ = s;
    shownValid_ = true;
    forceRedraw_ = false;
  }

  // How long a wait may sleep before the screen needs looking at again.
  int sleepMs(uint64_t now) const {
    uint64_t t = kWaitCapMs;
    if (!visible_) return int(t);  // only the signals to look out for
    if (checkOwed_ || forceRedraw_) {
      const uint64_t due = lastCheck_ + frameMs_;
      t = std::min(t, due > now ? due - now : 0);
    }
    if (shownValid_ && shown_.blinks) {
      const uint64_t turn = nextCursorTurnMs(now);
      t = std::min(t, turn > now ? turn - now : 0);
    }
    return int(t);
  }

  void screenshot(pc::Machine& m) {
    if (frame_.pixels.empty()) {
      pc::ScreenOptions opt;
      opt.nineDotText = true;
      pc::renderScreen(m, opt, frame_);
    }
    takeScreenshot(shots_, frame_);
  }

  Presenter presenter_;
  SpeakerAudio audio_;
  IdleWatch idle_;
  std::string statePath_;
  bool opened_ = false;
  bool visible_ = true;
  bool pointerShown_ = true;
  bool saverAllowed_ = true;
  KeyTranslator keys_;
  std::vector<uint16_t> words_;
  pc::RgbImage frame_;
  ScreenshotSettings shots_;
  ShownState shown_;
  bool shownValid_ = false;
  bool forceRedraw_ = true;
  bool checkOwed_ = true;
  Clock::time_point start_ = Clock::now();
  uint64_t lastPump_ = 0, lastCheck_ = 0;
  uint64_t frameMs_ = kFrameMs;
};

}  // namespace

namespace {

// SDL itself goes last, after the window and the sound device.
struct SdlQuit {
  ~SdlQuit() { SDL_Quit(); }
};

// The window and SDL itself, for as long as the program runs in it.
class Window final : public WindowSession {
 public:
  std::string open(const HostOptions& options, pc::Machine& machine) {
    if (std::string err = backend_.open(options, machine); !err.empty()) return err;
    backend_.presentNow(machine);
    return "";
  }
  pc::Host& host() override { return backend_; }

 private:
  SdlQuit quit_;
  SdlHost backend_;
};

}  // namespace

std::unique_ptr<WindowSession> openSdlWindow(const HostOptions& options, pc::Machine& machine,
                                          std::string& error) {
  if (!displayAvailable(error)) return nullptr;
  auto window = std::make_unique<Window>();
  error = window->open(options, machine);
  if (!error.empty()) return nullptr;
  return window;
}

}  // namespace host
