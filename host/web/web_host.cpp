// SPDX-License-Identifier: MIT
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "pc/machine.h"

namespace host::web {

namespace {

// The page draws RGBA bytes into a rectangle of its canvas of the screen's
// size (a new size clears it).
EM_JS(void, showFrame, (const uint8_t* rgba, int x, int y, int w, int h, int screenW, int screenH),
      { Module.zxShow(rgba, x, y, w, h, screenW, screenH); });

struct Box {
  int x0, y0, x1, y1;  // x1, y1 exclusive; empty when x0 >= x1
};

// Where two frames of one size differ. Handing the canvas only that is what
// keeps presenting cheap while a picture grows column by column.
Box difference(const pc::RgbImage& a, const pc::RgbImage& b) {
  Box box{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    const uint32_t* pa = a.pixels.data() + size_t(y) * size_t(a.width);
    const uint32_t* pb = b.pixels.data() + size_t(y) * size_t(a.width);
    int x = 0;
    while (x < a.width && pa[x] == pb[x]) ++x;
    if (x == a.width) continue;
    int e = a.width;
    while (pa[e - 1] == pb[e - 1]) --e;
    box.x0 = std::min(box.x0, x);
    box.x1 = std::max(box.x1, e);
    box.y0 = std::min(box.y0, y);
    box.y1 = y + 1;
  }
  return box;
}
// The program waits for a key (1) or has one (0): the page offers new
// saves then, complete by that time.
EM_JS(void, waiting, (int begins), { Module.zxWait(begins); });

}  // namespace

WebHost::WebHost()
    : startMs_(emscripten_get_now()), synth_(std::make_unique<SquareSynth>(48000)) {}

uint64_t WebHost::nowMs() { return uint64_t(emscripten_get_now() - startMs_); }

void WebHost::takeKeys(pc::Machine& m) {
  // A full BIOS buffer drops the key, as on the PC.
  for (uint16_t w : pending_) m.keys().push(w);
  pending_.clear();
}

void WebHost::present(pc::Machine& m, bool force) {
  const pc::Vga& v = m.vga();
  const uint64_t now = nowMs();
  const bool text = v.kind() == pc::VideoKind::Text;
  // Graphics change only when the program draws; the text screen also
  // blinks, and is cheap to redraw a few times a second.
  const bool changed = v.generation() != shownVga_ || v.dac().generation() != shownDac_ ||
                       v.width() != shownW_ || v.height() != shownH_;
  if (!force && !changed && !(text && now >= lastText_ + 50)) return;
  shownVga_ = v.generation();
  shownDac_ = v.dac().generation();
  shownW_ = v.width();
  shownH_ = v.height();
  lastText_ = now;
  pc::ScreenOptions opt;
  opt.nineDotText = true;
  opt.cursorVisible = cursorPhaseOn(now);
  opt.blinkVisible = blinkPhaseOn(now);
  pc::renderScreen(m, opt, frame_);
  const bool sameSize = frame_.width == shown_.width && frame_.height == shown_.height;
  const Box box = sameSize && !force ? difference(frame_, shown_) : Box{0, 0, frame_.width, frame_.height};
  if (box.x0 < box.x1) {
    rgba_.resize(size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0) * 4);
    uint8_t* o = rgba_.data();
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        const uint32_t px = frame_.pixels[size_t(y) * size_t(frame_.width) + size_t(x)];
        *o++ = uint8_t(px >> 16);
        *o++ = uint8_t(px >> 8);
        *o++ = uint8_t(px);
        *o++ = 255;
      }
    showFrame(rgba_.data(), box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0, frame_.width,
              frame_.height);
  }
  std::swap(frame_, shown_);
}

void WebHost::presentNow(pc::Machine& m) { present(m, true); }

void WebHost::yield(pc::Machine& m, unsigned ms) {
  const double t0 = emscripten_get_now();
  frameStart_ = uint64_t(t0 - startMs_);
  present(m, false);
  const auto cost = uint64_t(emscripten_get_now() - t0);
  frameMs_ = framePeriodMs(cost);
  emscripten_sleep(ms);
  takeKeys(m);
}

void WebHost::waitKey(pc::Machine& m) {
  takeKeys(m);
  if (!m.keys().empty()) return;
  present(m, false);
  waiting(1);
  while (m.keys().empty()) yield(m, kIdleMs);
  waiting(0);
}

void WebHost::pollKeys(pc::Machine& m) {
  takeKeys(m);
  if (nowMs() >= frameStart_ + frameMs_) yield(m, 0);
}

void WebHost::delay(pc::Machine& m, unsigned ms) {
  const uint64_t deadline = nowMs() + ms;
  for (;;) {
    const uint64_t now = nowMs();
    if (now >= deadline) break;
    yield(m, unsigned(std::min<uint64_t>(deadline - now, kIdleMs)));
  }
}

void WebHost::modeChanged(pc::Machine&) { shownW_ = -1; }

void WebHost::speaker(pc::Machine&, unsigned hz) {
  hz_ = hz;
  synth_->setTone(hz);
}
void WebHost::beep(pc::Machine&) { synth_->beep(); }

void WebHost::setSampleRate(int rate) {
  // The page's audio starts at the first key, maybe during a tone.
  synth_ = std::make_unique<SquareSynth>(rate);
  synth_->setTone(hz_);
}

const float* WebHost::audio(int n) {
  samples_.resize(size_t(std::max(n, 0)));
  floats_.resize(samples_.size());
  synth_->render(samples_.data(), samples_.size());
  for (size_t i = 0; i < samples_.size(); ++i) floats_[i] = float(samples_[i]) / 32768.0f;
  return floats_.data();
}

}  // namespace host::web
