// The speaker through the host's sound output. Without a sound device the
// program runs silently; that is said once, on standard error.
#pragma once
#include <SDL_audio.h>

#include <memory>
#include <string>

#include "host/sdl/synth.h"

namespace host {

class SpeakerAudio {
 public:
  SpeakerAudio() = default;
  ~SpeakerAudio();
  SpeakerAudio(const SpeakerAudio&) = delete;
  SpeakerAudio& operator=(const SpeakerAudio&) = delete;

  // Opens the default output. Returns an empty string or why there is no
  // sound; either way the object can be used.
  std::string open();
  void close();
  bool isOpen() const { return device_ != 0; }
  int sampleRate() const { return rate_; }

  void tone(unsigned hz) {
    if (synth_) synth_->setTone(hz);
  }
  void beep() {
    if (synth_) synth_->beep();
  }

  // About 10 ms of samples per buffer: a tone starts and stops within the
  // 20 ms an ear takes for "at once".
  static constexpr int kWantedRate = 48000;
  static constexpr int kBufferSamples = 512;

 private:
  static void callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  int rate_ = 0;
  std::unique_ptr<SquareSynth> synth_;
};

}  // namespace host
