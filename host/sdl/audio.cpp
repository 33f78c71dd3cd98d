#include "host/sdl/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host {

namespace {

// The sound libraries below SDL tell standard error about every device they
// fail to find; the user gets our one line instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SpeakerAudio::~SpeakerAudio() { close(); }

std::string SpeakerAudio::open() {
  close();
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  subsystem_ = true;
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
    close();
    return err.empty() ? "no sound device" : err;
  }
  rate_ = have.freq;
  // The device starts paused, so the callback cannot see a missing synth.
  synth_ = std::make_unique<SquareSynth>(rate_);
  SDL_PauseAudioDevice(device_, 0);
  return "";
}

void SpeakerAudio::close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to finish
    device_ = 0;
  }
  synth_.reset();
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  }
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
