#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "pc/machine.h"

namespace host::web {

namespace {

// The page draws RGBA bytes into its canvas.
EM_JS(void, showFrame, (const uint8_t* rgba, int w, int h), { Module.zxShow(rgba, w, h); });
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
  // The VGA blinks at its frame rate: the cursor every 16 frames, the
  // characters every 32.
  const uint64_t vgaFrame = now * 60 / 1000;
  pc::ScreenOptions opt;
  opt.nineDotText = true;
  opt.cursorVisible = (vgaFrame / 16) % 2 == 0;
  opt.blinkVisible = (vgaFrame / 32) % 2 == 0;
  pc::renderScreen(m, opt, frame_);
  rgba_.resize(frame_.pixels.size() * 4);
  uint8_t* o = rgba_.data();
  for (uint32_t px : frame_.pixels) {
    *o++ = uint8_t(px >> 16);
    *o++ = uint8_t(px >> 8);
    *o++ = uint8_t(px);
    *o++ = 255;
  }
  showFrame(rgba_.data(), frame_.width, frame_.height);
}

void WebHost::presentNow(pc::Machine& m) { present(m, true); }

void WebHost::yield(pc::Machine& m, unsigned ms) {
  present(m, false);
  emscripten_sleep(ms);
  lastYield_ = nowMs();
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
  if (nowMs() >= lastYield_ + kBusyMs) yield(m, 0);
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
