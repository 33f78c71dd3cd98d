// SPDX-License-Identifier: MIT
// The web page back end: the program runs on the page's own thread and
// waits by handing control back to the browser (Asyncify), so the page
// stays responsive; the screen goes to a canvas, keys come from the page's
// keyboard events, the speaker plays through WebAudio, time is the page's.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "host/common/frames.h"
#include "host/common/synth.h"
#include "pc/host.h"
#include "pc/screen.h"

namespace host::web {

class WebHost final : public pc::Host {
 public:
  WebHost();

  void waitKey(pc::Machine& m) override;
  void pollKeys(pc::Machine& m) override;
  void delay(pc::Machine& m, unsigned ms) override;
  void speaker(pc::Machine& m, unsigned hz) override;
  void beep(pc::Machine& m) override;
  uint64_t nowMs() override;
  void modeChanged(pc::Machine& m) override;

  // A key word from the page; the program sees it at its next keyboard call.
  void pushKey(uint16_t word) { pending_.push_back(word); }
  // The screen as it stands, shown now.
  void presentNow(pc::Machine& m);

  // The speaker's samples for the page's audio callback.
  void setSampleRate(int rate);
  const float* audio(int n);

  // Sleeps of a waiting program, short enough for the cursor's blink.
  static constexpr unsigned kIdleMs = 15;

 private:
  void takeKeys(pc::Machine& m);
  void present(pc::Machine& m, bool force);
  void yield(pc::Machine& m, unsigned ms);

  std::vector<uint16_t> pending_;
  pc::RgbImage frame_, shown_;  // being made, and on the canvas
  std::vector<uint8_t> rgba_;
  double startMs_ = 0;
  uint64_t frameStart_ = 0, lastText_ = 0;
  // While the program is busy it yields to the page once a frame, at the
  // pace the window repaints at.
  uint64_t frameMs_ = kFrameMs;
  uint64_t shownVga_ = ~0ull, shownDac_ = ~0ull;
  int shownW_ = -1, shownH_ = -1;
  std::unique_ptr<SquareSynth> synth_;
  unsigned hz_ = 0;
  std::vector<int16_t> samples_;
  std::vector<float> floats_;
};

}  // namespace host::web
