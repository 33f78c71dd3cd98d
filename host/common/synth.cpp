// SPDX-License-Identifier: MIT
#include "host/common/synth.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr double kTimerClock = 1193180.0;

// Integral of the square wave (+1 for the first half period, -1 for the
// second) from 0 to x, in periods; it is periodic, being 0 after a period.
double squareIntegral(double x) {
  const double f = x - std::floor(x);
  return f < 0.5 ? f : 1.0 - f;
}

}  // namespace

SquareSynth::SquareSynth(int sampleRate, double volume)
    : rate_(std::max(sampleRate, 1000)), level_(std::clamp(volume, 0.0, 1.0) * kPeak * 32767) {}

double SquareSynth::timerHz(unsigned hz) {
  if (hz == 0) return 0;
  const unsigned divisor = std::clamp(unsigned(kTimerClock) / hz, 1u, 65535u);
  return kTimerClock / divisor;
}

void SquareSynth::beep() {
  int n = beepsQueued_.load(std::memory_order_relaxed);
  while (n < kMaxQueuedBeeps && !beepsQueued_.compare_exchange_weak(n, n + 1)) {
  }
}

void SquareSynth::render(int16_t* out, size_t n) {
  const double toneHz = timerHz(hz_.load(std::memory_order_relaxed));
  const double beepHz = kTimerClock / kBeepDivisor;
  const double ramp = 1.0 / (kRampSeconds * rate_);
  for (size_t i = 0; i < n; ++i) {
    if (beepLeft_ == 0 && gapLeft_ == 0) {
      int q = beepsQueued_.load(std::memory_order_relaxed);
      while (q > 0 && !beepsQueued_.compare_exchange_weak(q, q - 1)) {
      }
      if (q > 0) beepLeft_ = long(kBeepSeconds * rate_);
    }
    double target;
    if (beepLeft_ > 0) {
      target = beepHz;
      if (--beepLeft_ == 0) gapLeft_ = long(kBeepGapSeconds * rate_);
    } else if (gapLeft_ > 0) {
      target = 0;
      --gapLeft_;
    } else {
      target = toneHz;
    }
    if (target > 0) {
      if (gain_ == 0) phase_ = 0;  // every tone starts on a rising edge
      playingHz_ = target;         // a new pitch keeps the phase: no click
      gain_ = std::min(1.0, gain_ + ramp);
    } else {
      gain_ = std::max(0.0, gain_ - ramp);  // fading out at the old pitch
    }
    double v = 0;
    if (gain_ > 0) {
      const double d = playingHz_ / rate_;
      // Above the sample rate the average is silence (and the speaker
      // could not follow either).
      if (d < 1) v = (squareIntegral(phase_ + d) - squareIntegral(phase_)) / d;
      phase_ += d;
      phase_ -= std::floor(phase_);
    }
    out[i] = int16_t(std::lround(v * gain_ * level_));
  }
  silent_.store(gain_ == 0 && beepLeft_ == 0 && gapLeft_ == 0, std::memory_order_release);
}

}  // namespace host
