// SPDX-License-Identifier: MIT
// The PC speaker as sound samples: a square wave at the frequency the timer
// divides out of its 1.19 MHz clock. Each sample is the wave averaged over
// the sample's time, so the edges are soft and the highest tones do not fold
// back as whistles; tones fade in and out over 3 ms so they never click. The
// program's thread sets the tone, the audio thread renders it.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace host {

class SquareSynth {
 public:
  // volume: 0 to 1, a factor on the wave's level.
  explicit SquareSynth(int sampleRate, double volume = 1.0);

  // Speaker frequency in hertz, 0 = off. Any thread.
  void setTone(unsigned hz) { hz_.store(hz, std::memory_order_relaxed); }
  // The beep of a BEL: queued, so two bells sound as two. Any thread.
  void beep();

  // Next n mono samples. The audio thread (one at a time).
  void render(int16_t* out, size_t n);
  // Nothing sounds, nothing is queued, and the last buffer ended in
  // silence: the device may stop without a click. Any thread.
  bool silent() const {
    return silent_.load(std::memory_order_acquire) && hz_.load(std::memory_order_relaxed) == 0 &&
           beepsQueued_.load(std::memory_order_relaxed) == 0;
  }

  // Half of full scale at most, with room to spare.
  static constexpr double kPeak = 0.4;
  static constexpr double kRampSeconds = 0.003;
  // The BIOS beep: timer divisor 1331, 31/64 s.
  static constexpr unsigned kBeepDivisor = 1331;
  static constexpr double kBeepSeconds = 31.0 / 64;
  static constexpr double kBeepGapSeconds = 0.04;
  static constexpr int kMaxQueuedBeeps = 3;

  // The frequency the timer really makes of a requested one.
  static double timerHz(unsigned hz);

 private:
  int rate_;
  double level_;
  std::atomic<unsigned> hz_{0};
  std::atomic<bool> silent_{true};
  std::atomic<int> beepsQueued_{0};
  // Audio thread only.
  double phase_ = 0, gain_ = 0, playingHz_ = 0;
  long beepLeft_ = 0, gapLeft_ = 0;
};

}  // namespace host
