#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace kel::platform {

namespace {

class SdlAudioOut final : public AudioOut {
 public:
  ~SdlAudioOut() override { Close(); }

  bool Open(AudioRenderer* renderer, std::string* error) override {
    Close();
    if (!renderer) {
      if (error) *error = "no renderer";
      return false;
    }
    renderer_ = renderer;
    std::string first;
    if (TryOpen(nullptr, &first)) return true;
    // No usable sound card: a silent device keeps the engine running.
    std::string second;
    if (TryOpen("dummy", &second)) return true;
    renderer_ = nullptr;
    if (error) *error = first + "; dummy driver: " + second;
    return false;
  }

  void Close() override {
    if (device_ != 0) {
      {
        std::lock_guard lock(gateMu_);
        closing_ = true;
      }
      gateCv_.notify_all();
      SDL_CloseAudioDevice(device_);  // waits for the callback to finish
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    renderer_ = nullptr;
  }

  void Wake() override {
    {
      std::lock_guard lock(gateMu_);
      ++wakes_;
    }
    gateCv_.notify_all();
  }

  uint64_t NowMs() const override { return SDL_GetTicks64(); }
  bool RendersOnOwnThread() const override { return true; }
  std::string DriverName() const override { return driver_; }

 private:
  // driver null: SDL's choice (SDL_AUDIODRIVER or the first that works).
  bool TryOpen(const char* driver, std::string* error) {
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    subsystem_ = true;
    {
      std::lock_guard lock(gateMu_);
      closing_ = false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16LSB;
    want.channels = kAudioChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOut::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to the hardware's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      *error = SDL_GetError();
      return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioOut*>(user);
    self->WaitWhileSilent();
    const size_t frames = static_cast<size_t>(len) / kAudioBytesPerFrame;
    SDL_memset(stream, 0, static_cast<size_t>(len));
    self->renderer_->Render(reinterpret_cast<int16_t*>(stream), frames);
  }

  // While nothing sounds the device's thread sleeps here instead of mixing
  // silence buffer after buffer; Wake (a sound started) or Close lets it go.
  // The buffer before was already handed to the device, so nothing is cut
  // off, and a sound started meanwhile is mixed at once. The engine's clock
  // (NowMs) does not depend on the device running.
  void WaitWhileSilent() {
    std::unique_lock lock(gateMu_);
    while (!closing_) {
      const uint64_t seen = wakes_;
      lock.unlock();
      const bool silent = renderer_->Silent();
      lock.lock();
      if (!silent) return;
      gateCv_.wait(lock, [&] { return closing_ || wakes_ != seen; });
    }
  }

  AudioRenderer* renderer_ = nullptr;
  std::mutex gateMu_;  // closing_, wakes_
  std::condition_variable gateCv_;
  bool closing_ = false;
  uint64_t wakes_ = 0;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
};

}  // namespace

std::unique_ptr<AudioOut> CreateSdlAudioOut() { return std::make_unique<SdlAudioOut>(); }

}  // namespace kel::platform
