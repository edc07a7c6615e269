#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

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
      SDL_CloseAudioDevice(device_);  // waits for the callback to finish
      device_ = 0;
    }
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    renderer_ = nullptr;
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
    const size_t frames = static_cast<size_t>(len) / kAudioBytesPerFrame;
    SDL_memset(stream, 0, static_cast<size_t>(len));
    self->renderer_->Render(reinterpret_cast<int16_t*>(stream), frames);
  }

  AudioRenderer* renderer_ = nullptr;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
};

}  // namespace

std::unique_ptr<AudioOut> CreateSdlAudioOut() { return std::make_unique<SdlAudioOut>(); }

}  // namespace kel::platform
