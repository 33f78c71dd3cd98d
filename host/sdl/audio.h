// SPDX-License-Identifier: MIT
// The speaker through the host's sound output. Without a sound device the
// program runs silently; that is said once, on standard error. The device is
// open only while there is something to hear: it closes after a second of
// silence and opens again at the next tone. A device that goes away, or a
// sound server that was not there at the start, is tried again at the next
// tone.
#pragma once
#include <SDL_audio.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/common/synth.h"

namespace host {

class SpeakerAudio {
 public:
  SpeakerAudio() = default;
  ~SpeakerAudio();
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  // Opens the default output at a volume from 0 to 100 (0: no device at
  // all). Returns an empty string or why there is no sound now (for the
  // caller to say); either way the object can be used, and a device that
  // will not open now is tried again at the tones from kRetryMs on.
  std::string open(int volume = 100);
  void close();
  bool isOpen() const { return device_ != 0; }
  SDL_AudioDeviceID deviceId() const { return device_; }
  int sampleRate() const { return rate_; }

  // Speaker on at hz (0 = off) and the BEL's beep, at the program's time.
  void tone(unsigned hz, uint64_t nowMs);
  void beep(uint64_t nowMs);
  // Closes the device once it has been silent for kIdleCloseMs.
  void idle(uint64_t nowMs);
  // The device with that id went away (unplugged, sound server stopped).
  void lost(SDL_AudioDeviceID id, uint64_t nowMs);

  // Where the one-line reports go (standard error by default).
  void setMessages(FILE* f) { messages_ = f; }

  // About 10 ms of samples per buffer: a tone starts and stops within the
  // 20 ms an ear takes for "at once".
  static constexpr int kWantedRate = 48000;
  static constexpr int kBufferSamples = 512;
  static constexpr uint64_t kIdleCloseMs = 1000;
  // A device that will not open is not asked again sooner than this.
  static constexpr uint64_t kRetryMs = 2000;

 private:
  static void callback(void* self, Uint8* stream, int len);
  std::string openDevice();
  void closeDevice();
  bool wake(uint64_t nowMs);

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  bool wanted_ = false;   // sound was asked for
  bool failing_ = false;  // the latest attempt failed (said once)
  int rate_ = 0;
  double gain_ = 1.0;
  unsigned hz_ = 0;
  uint64_t lastSoundMs_ = 0, lastAttemptMs_ = 0;
  FILE* messages_ = stderr;
  std::unique_ptr<SquareSynth> synth_;
};

}  // namespace host
