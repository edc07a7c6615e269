// The SDL sound device: without a usable driver it falls back to SDL's silent
// "dummy" driver, and it pulls from the renderer on a thread of its own.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <thread>

namespace kel {
namespace {

class CountingRenderer final : public platform::AudioRenderer {
 public:
  void Render(int16_t* samples, size_t frames) override {
    for (size_t i = 0; i < frames * 2; ++i) samples[i] = 0;
    if (std::this_thread::get_id() != main_) offMain = true;
    calls.fetch_add(1);
  }
  std::atomic<int> calls{0};
  std::atomic<bool> offMain{false};

 private:
  std::thread::id main_ = std::this_thread::get_id();
};

TEST(SdlAudioTest, UnusableDriverFallsBackToTheSilentOne) {
  const char* old = getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto out = platform::CreateSdlAudioOut();
  CountingRenderer r;
  std::string error;
  ASSERT_TRUE(out->Open(&r, &error)) << error;
  EXPECT_EQ(out->DriverName(), "dummy");
  EXPECT_TRUE(out->RendersOnOwnThread());
  const uint64_t start = out->NowMs();
  while (r.calls.load() < 3 && out->NowMs() - start < 5000) std::this_thread::yield();
  out->Close();
  const int calls = r.calls.load();
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(r.offMain.load());
  EXPECT_EQ(r.calls.load(), calls);  // closed: no more calls
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kel
