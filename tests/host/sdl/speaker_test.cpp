// SPDX-License-Identifier: MIT
// The speaker through SDL's disk audio driver: the device opens for a
// tone, closes in silence, says a lost device once, and records the wave.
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
#include "tone.h"

namespace {

using zxtest::analyse;
using zxtest::Tone;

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

  // Closed for silence, then not there at the next tone: said once. A busy
  // machine may take its time playing the tone out before the device closes.
  audio.tone(0, 3000);
  audio.idle(5000);
  for (int waited = 0; waited < 10000 && audio.isOpen(); waited += 50) {
    pause(50);
    audio.idle(5000);
  }
  ASSERT_FALSE(audio.isOpen());
  useFile(std::string(dir_) + "/missing/out.raw");
  audio.tone(440, 6000);
  audio.beep(6001);
  EXPECT_FALSE(audio.isOpen());
  const std::string text = readAll(messages_);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("zorpinex: no sound ("), std::string::npos) << text;
}

// No sound at the start, neither a device nor a driver: the first tones are
// silent and unsaid (the caller says the reason once), and sound that
// appears later is used at the first tone after the wait between attempts.
// The driver is chosen again at each attempt: one that could not start then
// is not kept.
TEST_F(DiskAudio, SoundThatAppearsLaterIsUsedAtTheNextTone) {
  const struct {
    const char* name;
    const char* driver;  // SDL_AUDIODRIVER at the start
    std::string file;    // SDL_DISKAUDIOFILE at the start
  } cases[] = {
      {"no device", "disk", std::string(dir_) + "/missing/out.raw"},
      {"no driver", "zx-none", file_},
  };
  for (const auto& c : cases) {
    std::remove(file_.c_str());
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    useFile(c.file);
    host::SpeakerAudio audio;
    audio.setMessages(messages_);
    EXPECT_NE(audio.open(), "") << c.name;
    EXPECT_FALSE(audio.isOpen()) << c.name;
    audio.tone(440, 100);
    EXPECT_FALSE(audio.isOpen()) << c.name;
    audio.tone(0, 200);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    useFile(file_);
    audio.beep(300);
    EXPECT_FALSE(audio.isOpen()) << c.name << ": asked again too soon";
    audio.tone(440, host::SpeakerAudio::kRetryMs);
    ASSERT_TRUE(audio.isOpen()) << c.name;
    pause(100);
    audio.close();
    const Tone t = analyse(readSamples(file_));
    EXPECT_TRUE(t.audible) << c.name;
  }
  EXPECT_EQ(readAll(messages_), "");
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
