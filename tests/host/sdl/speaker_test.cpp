// The speaker's square wave: pitch, length, level and soft edges, rendered
// directly and through SDL's disk audio driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "host/sdl/audio.h"
#include "host/sdl/synth.h"

namespace {

constexpr int kRate = 48000;

struct Tone {
  size_t first = 0, last = 0;  // first and last audible sample
  int crossings = 0;           // sign changes between them
  int peak = 0;
  bool audible = false;
};

Tone analyse(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
  Tone t;
  int sign = 0;
  to = std::min(to, s.size());
  for (size_t i = from; i < to; ++i) {
    const int v = s[i];
    t.peak = std::max(t.peak, std::abs(v));
    if (std::abs(v) < 200) continue;  // fades and edges
    if (!t.audible) t.first = i;
    t.audible = true;
    t.last = i;
    const int sg = v > 0 ? 1 : -1;
    if (sign && sg != sign) ++t.crossings;
    sign = sg;
  }
  return t;
}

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

// Samples SDL's disk driver wrote since the device was opened last.
std::vector<int16_t> readSamples(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

std::string readAll(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  return text;
}

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mkdtemp(dir_), nullptr);
    file_ = std::string(dir_) + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    useFile(file_);
    messages_ = std::tmpfile();
    ASSERT_NE(messages_, nullptr);
  }
  void TearDown() override {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(file_.c_str());
    rmdir(dir_);
    if (messages_) std::fclose(messages_);
  }
  void useFile(const std::string& f) { setenv("SDL_DISKAUDIOFILE", f.c_str(), 1); }
  static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  char dir_[32] = "/tmp/zx-audio-XXXXXX";
  std::string file_;
  FILE* messages_ = nullptr;
};

// The device closes after a second of silence (the program's clock is
// given), stays open while something sounds, and opens again at the next
// tone, which fades in: no click.
TEST_F(DiskAudio, ClosesWhenSilentAndReopensAtTheNextTone) {
  host::SpeakerAudio audio;
  audio.setMessages(messages_);
  ASSERT_EQ(audio.open(), "");
  audio.idle(999);
  EXPECT_TRUE(audio.isOpen());
  audio.idle(1000);
  EXPECT_FALSE(audio.isOpen()) << "a second of silence";

  audio.tone(220, 5000);
  ASSERT_TRUE(audio.isOpen());
  audio.idle(9000);
  EXPECT_TRUE(audio.isOpen()) << "a tone that goes on";
  pause(100);
  audio.tone(0, 5100);
  pause(100);
  audio.beep(5200);
  audio.idle(6300);
  EXPECT_TRUE(audio.isOpen()) << "a beep still sounding";
  // Once the device has played the beep out it closes; a busy machine may
  // take its time playing it.
  for (int waited = 0; waited < 10000 && audio.isOpen(); waited += 50) {
    pause(50);
    audio.idle(6300);
  }
  EXPECT_FALSE(audio.isOpen());

  const std::vector<int16_t> s = readSamples(file_);
  const Tone t = analyse(s, 0, size_t(audio.sampleRate()) / 10 * 15 / 10);
  ASSERT_TRUE(t.audible);
  EXPECT_NEAR(t.crossings / 2.0 / (double(t.last - t.first + 1) / audio.sampleRate()), 220, 6);
  // The reopened stream starts in silence and the tone comes in softly.
  size_t first = 0;
  while (first < s.size() && s[first] == 0) ++first;
  ASSERT_LT(first, s.size());
  EXPECT_LT(std::abs(s[first]), 32767 / 8);
  EXPECT_EQ(readAll(messages_), "");
}

// A device that goes away is reported once and tried again at the next
// tone; one that will not open is not asked again at every tone.
TEST_F(DiskAudio, LostDeviceIsSaidOnceAndTriedAgain) {
  host::SpeakerAudio audio;
  audio.setMessages(messages_);
  ASSERT_EQ(audio.open(), "");
  audio.lost(audio.deviceId() + 1000, 100);  // someone else's device
  EXPECT_TRUE(audio.isOpen());
  audio.lost(audio.deviceId(), 100);
  EXPECT_FALSE(audio.isOpen());

  useFile(std::string(dir_) + "/missing/out.raw");  // the device cannot open now
  audio.tone(440, 200);
  EXPECT_FALSE(audio.isOpen());
  audio.tone(0, 250);
  useFile(file_);
  audio.tone(440, 300);
  EXPECT_FALSE(audio.isOpen()) << "asked again too soon";
  audio.tone(440, 200 + host::SpeakerAudio::kRetryMs);
  EXPECT_TRUE(audio.isOpen());
  EXPECT_EQ(readAll(messages_),
            "zorpinex: the sound device went away; trying again at the next tone\n");

  // Closed for silence, then not there at the next tone: said once.
  audio.tone(0, 3000);
  audio.idle(5000);
  ASSERT_FALSE(audio.isOpen());
  useFile(std::string(dir_) + "/missing/out.raw");
  audio.tone(440, 6000);
  audio.beep(6001);
  EXPECT_FALSE(audio.isOpen());
  const std::string text = readAll(messages_);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("zorpinex: no sound ("), std::string::npos) << text;
}

TEST_F(DiskAudio, MutedOpensNoDevice) {
  host::SpeakerAudio audio;
  EXPECT_EQ(audio.open(0), "");
  EXPECT_FALSE(audio.isOpen());
  audio.tone(440, 10);
  audio.beep(10);
  EXPECT_FALSE(audio.isOpen());
}

// The whole path: SDL's audio thread pulls the samples and its disk driver
// writes them out, as fast as a sound card would play them.
TEST(SpeakerAudio, DiskDriverRecordsTheTone) {
  char dir[] = "/tmp/zx-audio-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  int rate = 0;
  {
    host::SpeakerAudio audio;
    ASSERT_EQ(audio.open(), "");
    rate = audio.sampleRate();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    audio.tone(220, 50);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    audio.tone(0, 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  std::remove(file.c_str());
  rmdir(dir);

  const Tone t = analyse(s);
  ASSERT_TRUE(t.audible);
  const double seconds = double(t.last - t.first + 1) / rate;
  // The pitch is exact whatever the scheduling did; the length only as
  // exact as the threads were on time, so it gets slack for a busy machine.
  EXPECT_NEAR(t.crossings / 2.0 / seconds, 220, 6);
  EXPECT_GT(seconds, 0.05);
  EXPECT_LT(seconds, 0.4);
  EXPECT_LE(t.peak, 32767 / 2);
}

}  // namespace
