// SPDX-License-Identifier: MIT
#include "host/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/sdl/quietstderr.h"

namespace host {

SpeakerAudio::~SpeakerAudio() { close(); }

std::string SpeakerAudio::open(int volume) {
  close();
  if (volume <= 0) return "";  // muted: no device, no cost
  gain_ = std::min(volume, 100) / 100.0;
  wanted_ = true;
  std::string err = openDevice();
  if (!err.empty()) {
    // No sound server yet: one that starts later is used at the next tone.
    // The caller says this once; the retries say nothing.
    failing_ = true;
    lastAttemptMs_ = 0;
  }
  return err;
}

std::string SpeakerAudio::openDevice() {
  QuietStderr quiet;
  // SDL picks its sound driver when the subsystem comes up, by what it
  // finds then; after a failure it is brought up again at the next attempt,
  // so a sound server that started in between is found.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::string err = SDL_GetError();
      return err.empty() ? "no sound driver" : err;
    }
    subsystem_ = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kWantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = &SpeakerAudio::callback;
  want.userdata = this;
  // SDL converts format and channels for us; only the rate and the buffer
  // may be what the device likes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    std::string err = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return err.empty() ? "no sound device" : err;
  }
  rate_ = have.freq;
  // The device starts paused, so the callback cannot see a missing synth.
  // A new synth starts silent and fades in: reopening never clicks.
  synth_ = std::make_unique<SquareSynth>(rate_, gain_);
  synth_->setTone(hz_);
  SDL_PauseAudioDevice(device_, 0);
  return "";
}

void SpeakerAudio::closeDevice() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    device_ = 0;
  }
  synth_.reset();
}

void SpeakerAudio::close() {
  closeDevice();
  wanted_ = false;
  failing_ = false;
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
}

// The device is wanted now: open it again if it was closed.
bool SpeakerAudio::wake(uint64_t nowMs) {
  lastSoundMs_ = nowMs;
  if (device_) return true;
  if (!wanted_) return false;
  if (failing_ && nowMs < lastAttemptMs_ + kRetryMs) return false;
  lastAttemptMs_ = nowMs;
  const std::string err = openDevice();
  if (err.empty()) {
    failing_ = false;
    return true;
  }
  if (!failing_ && messages_)
    std::fprintf(messages_, "zorpinex: no sound (%s); trying again at the next tone\n",
                 err.c_str());
  failing_ = true;
  return false;
}

void SpeakerAudio::tone(unsigned hz, uint64_t nowMs) {
  hz_ = hz;
  if (hz == 0) {
    if (synth_) synth_->setTone(0);
    return;
  }
  if (wake(nowMs)) synth_->setTone(hz);
}

void SpeakerAudio::beep(uint64_t nowMs) {
  if (wake(nowMs)) synth_->beep();
}

void SpeakerAudio::idle(uint64_t nowMs) {
  if (device_ && hz_ == 0 && nowMs >= lastSoundMs_ + kIdleCloseMs && synth_->silent())
    closeDevice();
}

void SpeakerAudio::lost(SDL_AudioDeviceID id, uint64_t nowMs) {
  if (!device_ || id != device_) return;
  closeDevice();
  if (messages_)
    std::fprintf(messages_,
                 "zorpinex: the sound device went away; trying again at the next tone\n");
  // Said once: a retry that fails is not reported again.
  failing_ = true;
  lastAttemptMs_ = nowMs > kRetryMs ? nowMs - kRetryMs : 0;
}

void SpeakerAudio::callback(void* self, Uint8* stream, int len) {
  auto* a = static_cast<SpeakerAudio*>(self);
  auto* samples = reinterpret_cast<int16_t*>(stream);
  const size_t n = size_t(len) / sizeof(int16_t);
  if (a->synth_)
    a->synth_->render(samples, n);
  else
    SDL_memset(stream, 0, size_t(len));
}

}  // namespace host
