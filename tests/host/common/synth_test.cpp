// SPDX-License-Identifier: MIT
// The speaker's square wave: pitch, length, level and soft edges.
#include "host/common/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tone.h"

namespace {

using zxtest::analyse;
using zxtest::Tone;

constexpr int kRate = 48000;

std::vector<int16_t> render(host::SquareSynth& synth, size_t n) {
  std::vector<int16_t> out(n);
  // In buffers of an odd size, as a device may ask.
  for (size_t i = 0; i < n; i += 509) synth.render(out.data() + i, std::min<size_t>(509, n - i));
  return out;
}

TEST(SquareSynth, ToneOfTheRightPitchLengthAndLevel) {
  host::SquareSynth synth(kRate);
  std::vector<int16_t> s = render(synth, kRate / 10);  // silence first
  synth.setTone(220);
  auto tone = render(synth, kRate / 10);               // sound(220); delay(100)
  synth.setTone(0);
  auto after = render(synth, kRate / 10);              // nosound()
  s.insert(s.end(), tone.begin(), tone.end());
  s.insert(s.end(), after.begin(), after.end());

  const Tone t = analyse(s);
  ASSERT_TRUE(t.audible);
  const double ms = double(t.last - t.first + 1) * 1000 / kRate;
  EXPECT_NEAR(double(t.first), kRate / 10, kRate * 0.002);  // starts at once
  EXPECT_NEAR(ms, 100, 3);
  EXPECT_NEAR(t.crossings, 2 * 22, 1);  // 22 periods of 220 Hz in 100 ms
  EXPECT_LE(t.peak, 32767 / 2);
  EXPECT_GE(t.peak, 32767 / 4);
  // Soft in and out: no sample right at the start or end jumps to full level.
  EXPECT_LT(std::abs(s[kRate / 10]), 32767 / 8);
  EXPECT_LT(std::abs(s[t.last + 1]), 32767 / 4);
  EXPECT_EQ(analyse(s, t.last + size_t(kRate * 0.004)).peak, 0);  // silent within 4 ms
}

TEST(SquareSynth, ChangesOfPitchKeepTheWaveWhole) {
  host::SquareSynth synth(kRate);
  synth.setTone(440);
  auto a = render(synth, kRate / 20);
  synth.setTone(277);
  auto b = render(synth, kRate / 20);
  a.insert(a.end(), b.begin(), b.end());
  // A square wave only ever steps between its two levels (and a soft value
  // between them); a click would be a step from mid-level.
  const int level = int(host::SquareSynth::kPeak * 32767);
  for (size_t i = size_t(kRate * 0.004); i + 1 < a.size(); ++i) {
    const bool onLevel = std::abs(std::abs(a[i]) - level) <= 1;
    const bool nextOnLevel = std::abs(std::abs(a[i + 1]) - level) <= 1;
    EXPECT_TRUE(onLevel || nextOnLevel) << "at sample " << i;
  }
  EXPECT_NEAR(analyse(b).crossings, 2 * 277 / 20, 1);
  EXPECT_NEAR(host::SquareSynth::timerHz(220), 1193180.0 / 5423, 1e-9);  // what the timer makes
  EXPECT_EQ(host::SquareSynth::timerHz(0), 0);
}

TEST(SquareSynth, BellsSoundOneAfterAnotherUpToThree) {
  host::SquareSynth synth(kRate);
  for (int i = 0; i < 5; ++i) synth.beep();
  const auto s = render(synth, kRate * 3);
  // Count the bursts: runs of sound separated by the gap.
  int bursts = 0;
  size_t lastLoud = 0;
  bool in = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) >= 200) {
      if (!in && (bursts == 0 || i - lastLoud > size_t(kRate * 0.02))) ++bursts;
      in = true;
      lastLoud = i;
    } else if (i - lastLoud > size_t(kRate * 0.001)) {
      in = false;
    }
  }
  EXPECT_EQ(bursts, host::SquareSynth::kMaxQueuedBeeps);
  const Tone first = analyse(s, 0, size_t(kRate * 0.49));
  EXPECT_NEAR(first.crossings / 2.0 / 0.484, 896, 10);  // the BIOS beep's pitch
}

TEST(SquareSynth, TonesAboveTheSampleRateStayInRange) {
  for (unsigned hz : {20000u, 47000u, 60000u, 1193180u}) {
    host::SquareSynth synth(kRate);
    synth.setTone(hz);
    EXPECT_LE(analyse(render(synth, kRate / 10)).peak, 32767 / 2) << hz;
  }
}

TEST(SquareSynth, VolumeScalesTheLevel) {
  for (double volume : {1.0, 0.5, 0.1}) {
    host::SquareSynth synth(kRate, volume);
    synth.setTone(440);
    const int peak = analyse(render(synth, kRate / 10)).peak;
    EXPECT_NEAR(peak, volume * host::SquareSynth::kPeak * 32767, 2) << volume;
  }
}

}  // namespace
