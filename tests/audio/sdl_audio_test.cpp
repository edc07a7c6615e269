// The SDL sound device: without a usable driver it falls back to SDL's silent
// "dummy" driver, and it pulls from the renderer on a thread of its own.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "audio/sound_device.h"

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

// Silent on request, counting what the device pulls.
class GatedRenderer final : public platform::AudioRenderer {
 public:
  void Render(int16_t* samples, size_t frames) override {
    for (size_t i = 0; i < frames * 2; ++i) samples[i] = 0;
    calls.fetch_add(1);
  }
  bool Silent() const override { return silent.load(); }
  std::atomic<int> calls{0};
  std::atomic<bool> silent{false};
};

// Waits (up to 5 s) until pred holds.
template <class Pred>
bool WaitFor(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Waits until the count has stood still for 150 ms (six buffers' time).
int SettledCalls(const std::atomic<int>& calls) {
  int last = calls.load();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int now = calls.load();
    if (now == last) return now;
    last = now;
  }
  return -1;
}

class ScopedDummyDriver {
 public:
  ScopedDummyDriver() {
    const char* old = getenv("SDL_AUDIODRIVER");
    had_ = old != nullptr;
    if (had_) saved_ = old;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  ~ScopedDummyDriver() {
    if (had_)
      setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  bool had_ = false;
  std::string saved_;
};

TEST(SdlAudioTest, TheDeviceStopsPullingWhileSilentAndPullsAgainOnWake) {
  ScopedDummyDriver dummy;
  auto out = platform::CreateSdlAudioOut();
  GatedRenderer r;
  std::string error;
  ASSERT_TRUE(out->Open(&r, &error)) << error;
  ASSERT_TRUE(WaitFor([&] { return r.calls.load() >= 3; }));

  r.silent = true;
  const int asleep = SettledCalls(r.calls);
  ASSERT_GE(asleep, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(r.calls.load(), asleep);  // a running device would have pulled ~13 times

  out->Wake();  // a wake while still silent: it looks, and sleeps again
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r.calls.load(), asleep);

  r.silent = false;
  out->Wake();
  EXPECT_TRUE(WaitFor([&] { return r.calls.load() >= asleep + 3; }));

  // Closing a sleeping device returns.
  r.silent = true;
  SettledCalls(r.calls);
  out->Close();
}

TEST(SdlAudioTest, SoundsStartedWhileTheDeviceSleepsArePlayedToTheirEnd) {
  ScopedDummyDriver dummy;
  auto out = platform::CreateSdlAudioOut();
  SoundDevice dev(*out);
  std::string error;
  ASSERT_TRUE(dev.Start(&error)) << error;
  dev.Attach(0, std::make_shared<PcmData>(2 * 4410, int16_t{1000}));  // 0.1 s
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // asleep by now
    dev.PlayChannel(0, false);
    EXPECT_TRUE(WaitFor([&] { return dev.ChannelStatus(0) == 0; }));
  }
  // The stream buffer too: it plays round and round, refilled, until detached.
  std::atomic<int> refills{0};
  dev.CreateStream(8192, [&](uint8_t* dst, size_t length) {
    std::fill(dst, dst + length, uint8_t{0});
    refills.fetch_add(1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  dev.AttachStream(true);
  EXPECT_TRUE(WaitFor([&] { return refills.load() >= 4; }));
  dev.AttachStream(false);
  dev.Shutdown();
}

}  // namespace
}  // namespace kel
