// The hardware model: static buffers with volume and pan, the streaming
// buffer with its halves and refills, and the headless device it runs on.
#include "audio/sound_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "audio/movie_sound.h"
#include "audio/wave_data.h"
#include "audio_test_util.h"
#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "platform/headless/headless_audio.h"
#include "threaded_out.h"

namespace kel {
namespace {

// Samples are interleaved left and right, so the buffer holds two per frame: Constant(1, 10) gives
// 20 samples of 1, and both sides play at the same level.
std::shared_ptr<PcmData> Constant(int16_t v, size_t frames) {
  return std::make_shared<PcmData>(frames * 2, v);
}

// Counts the wakes the device is sent.
class WakeCountingOut final : public platform::AudioOut {
 public:
  // Reports success but drops the renderer, so nothing pulls sound by itself: the tests that use
  // this device call Render by hand and decide how many frames pass.
  bool Open(platform::AudioRenderer*, std::string*) override { return true; }
  void Close() override {}
  void Wake() override { ++wakes; }
  uint64_t NowMs() const override { return 0; }
  bool RendersOnOwnThread() const override { return false; }
  std::string DriverName() const override { return "wakes"; }
  int wakes = 0;
};

// Adds nothing to the mix, yet the table below expects the device to stay awake while it is
// attached: here a live source counts by its presence, not by its samples.
class SilentLive final : public LiveSound {
 public:
  void MixLive(int32_t*, size_t, uint64_t) override {}
};

// Each case acts on a fresh device, so its wakes count from zero. Attaching a wave or stopping a
// channel must not wake the device, while a start that makes something play sends exactly one
// wake.
TEST(SoundDeviceTest, SilentOnlyWhileNothingPlaysAndEveryStartWakesTheDevice) {
  SilentLive live;
  struct Case {
    const char* what;
    std::function<void(SoundDevice&)> act;
    bool silent;
    int wakes;
  } cases[] = {
      {"nothing", [](SoundDevice&) {}, true, 0},
      {"a wave attached", [](SoundDevice& d) { d.Attach(2, Constant(1, 10)); }, true, 0},
      {"played once",
       [](SoundDevice& d) {
         d.Attach(2, Constant(1, 10));
         d.PlayChannel(2, false);
       },
       false, 1},
      {"played once, ended",
       [](SoundDevice& d) {
         d.Attach(2, Constant(1, 10));
         d.PlayChannel(2, false);
         int16_t s[40];
         // The wave has 10 frames and 20 are rendered, so the one-shot runs out inside this call.
         d.Render(s, 20);
       },
       true, 1},
      {"looping, rendered past its end",
       [](SoundDevice& d) {
         d.Attach(2, Constant(1, 10));
         d.PlayChannel(2, true);
         int16_t s[40];
         d.Render(s, 20);
       },
       false, 1},
      {"played then stopped",
       [](SoundDevice& d) {
         d.Attach(2, Constant(1, 10));
         d.PlayChannel(2, true);
         d.StopChannel(2);
       },
       true, 1},
      {"play without a wave", [](SoundDevice& d) { d.PlayChannel(2, false); }, true, 0},
      {"stream attached",
       [](SoundDevice& d) {
         d.CreateStream(64, nullptr);
         d.AttachStream(true);
       },
       false, 1},
      {"stream detached again",
       [](SoundDevice& d) {
         d.CreateStream(64, nullptr);
         d.AttachStream(true);
         d.AttachStream(false);
       },
       true, 1},
      {"stream attached without a buffer", [](SoundDevice& d) { d.AttachStream(true); }, true, 0},
      {"live sound", [&](SoundDevice& d) { d.SetLiveSound(&live); }, false, 1},
      {"live sound gone",
       [&](SoundDevice& d) {
         d.SetLiveSound(&live);
         d.SetLiveSound(nullptr);
       },
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WakeCountingOut out;
    SoundDevice dev(out);
    ASSERT_TRUE(dev.Start(nullptr));
    c.act(dev);
    EXPECT_EQ(dev.Silent(), c.silent);
    EXPECT_EQ(out.wakes, c.wakes);
  }
}

TEST(SoundDeviceTest, AMovieSoundLetsTheDeviceRestOnlyWhileNothingIsQueuedOrItIsPaused) {
  WakeCountingOut out;
  SoundDevice dev(out);
  ASSERT_TRUE(dev.Start(nullptr));
  TMovieSound movie(dev);
  EXPECT_TRUE(dev.Silent());
  const int16_t frames[20] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                              100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
  int wakes = out.wakes;
  ASSERT_EQ(movie.Push(frames, 10), 10u);
  EXPECT_FALSE(dev.Silent());
  EXPECT_GT(out.wakes, wakes);
  movie.SetPaused(true);
  EXPECT_TRUE(dev.Silent());
  wakes = out.wakes;
  movie.SetPaused(false);
  EXPECT_FALSE(dev.Silent());
  EXPECT_GT(out.wakes, wakes);
  int16_t mixed[40];
  // Twenty frames are asked for with ten queued. Index 18 is the left sample of frame 9, the last
  // one queued, and index 20 that of frame 10, where the queue has run dry.
  dev.Render(mixed, 20);
  EXPECT_EQ(mixed[18], 100);  // the frames are all mixed: nothing waits
  EXPECT_EQ(mixed[20], 0);
  EXPECT_TRUE(dev.Silent());
}

// Silent depends on two things: what the last callback says about coming refills, and whether
// sound still sits in a half already filled. The device may rest when neither can bring sound.
TEST(SoundDeviceTest, AStreamRestsOnceBothHalvesHoldSilenceAndNoTrackPlays) {
  platform::HeadlessAudioOut out;
  SoundDevice dev(out);
  ASSERT_TRUE(dev.Start(nullptr));
  bool playing = false;
  // Halves of 441 frames (10 ms): refills come at 10, 20, 30 ... ms.
  dev.CreateStream(
      3528,
      [&](uint8_t* dst, size_t n) {
        std::fill(dst, dst + n, static_cast<uint8_t>(playing ? 1 : 0));
      },
      [&] { return !playing; });
  dev.AttachStream(true);
  EXPECT_TRUE(dev.Silent());
  playing = true;
  EXPECT_FALSE(dev.Silent());  // refills may bring sound now
  out.Advance(25);             // both halves refilled with sound
  playing = false;
  EXPECT_FALSE(dev.Silent());
  // The clock goes from 25 to 35 ms and passes one refill, at 30 ms. The next step, to 45 ms,
  // passes the one at 40 ms, which silences the second half.
  out.Advance(10);  // one half refilled with silence, the other still to be heard
  EXPECT_FALSE(dev.Silent());
  out.Advance(10);
  EXPECT_TRUE(dev.Silent());
  dev.DestroyStream();
  dev.CreateStream(3528, [](uint8_t* dst, size_t n) { std::fill(dst, dst + n, uint8_t{0}); });
  dev.AttachStream(true);
  EXPECT_FALSE(dev.Silent());  // no word on what refills will bring: it keeps playing
}

// The values from 1 to 255 lie on a line of 12 hundredths of a decibel per step: 255 - 128 = 127
// steps give -1524. Volume 0 leaves that line, which would give -3060, and drops to -9000.
TEST(SoundDeviceTest, VolumeMapping) {
  struct Case {
    int volume, hundredths;
  } cases[] = {{255, 0}, {128, -1524}, {1, -3048}, {0, -9000}};
  for (const Case& c : cases) EXPECT_EQ(VolumeToHundredthsDb(c.volume), c.hundredths) << c.volume;
}

// Levels are in hundredths of a decibel: -1524 scales by 10^(-15.24/20), about 0.173, so 10000
// becomes 1729. A positive pan lowers the left side and a negative one the right; 600 takes 6 dB
// off the left, giving 5012.
TEST(SoundDeviceTest, StaticBufferLevelsAndPan) {
  struct Case {
    int hundredths, pan;
    int16_t left, right;
  } cases[] = {
      {0, 0, 10000, 10000}, {-1524, 0, 1729, 1729}, {-9000, 0, 0, 0},
      {0, 10000, 0, 10000}, {0, -10000, 10000, 0},  {0, 600, 5012, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hundredths << " " << c.pan);
    platform::HeadlessAudioOut out;
    out.SetCapture(true);
    SoundDevice dev(out);
    ASSERT_TRUE(dev.Start(nullptr));
    dev.Attach(3, Constant(10000, 44100));
    dev.SetChannelVolume(3, c.hundredths);
    dev.SetChannelPan(3, c.pan);
    dev.PlayChannel(3, false);
    out.Advance(10);
    auto s = out.Captured();
    EXPECT_NEAR(s[100], c.left, 1);
    EXPECT_NEAR(s[101], c.right, 1);
  }
}

TEST(SoundDeviceTest, OneShotEndsAndLoopWraps) {
  platform::HeadlessAudioOut out;
  out.SetCapture(true);
  SoundDevice dev(out);
  ASSERT_TRUE(dev.Start(nullptr));
  dev.Attach(0, Constant(100, 441));  // 10 ms
  dev.Attach(1, Constant(7, 441));
  dev.PlayChannel(0, false);
  dev.PlayChannel(1, true);
  EXPECT_EQ(dev.ChannelStatus(0), SoundDevice::kStatusPlaying);
  EXPECT_EQ(dev.ChannelStatus(1), SoundDevice::kStatusPlaying | SoundDevice::kStatusLooping);
  // 25 ms are about 1102 frames. Frame 440 is the last with both waves, 100 + 7 = 107; from 441
  // the loop plays alone, and frame 1000 lies in its third turn.
  out.Advance(25);
  EXPECT_EQ(dev.ChannelStatus(0), 0u);
  EXPECT_NE(dev.ChannelStatus(1), 0u);
  auto s = out.Captured();
  EXPECT_EQ(s[2 * 440], 107);
  EXPECT_EQ(s[2 * 441], 7);
  EXPECT_EQ(s[2 * 1000], 7);
  // Numbers outside the static channels are ignored.
  dev.Attach(15, Constant(1, 10));
  dev.PlayChannel(-1, true);
  EXPECT_FALSE(dev.HasWave(15));
}

TEST(SoundDeviceTest, StreamHalvesAreRefilledAfterTheyPlay) {
  platform::HeadlessAudioOut out;
  out.SetCapture(true);
  SoundDevice dev(out);
  ASSERT_TRUE(dev.Start(nullptr));
  const size_t length = 0x4000;                    // 4096 frames, halves of 2048
  std::vector<std::pair<uint64_t, size_t>> calls;  // (frame, call number)
  int16_t next = 1;
  // Each refill writes its own number, 1 for the first and 2 for the second, so a captured sample
  // tells which refill it came from.
  dev.CreateStream(length, [&](uint8_t* dst, size_t n) {
    EXPECT_EQ(n, length / 2);
    calls.push_back({out.FramesRendered(), calls.size()});
    auto* s = reinterpret_cast<int16_t*>(dst);
    std::fill(s, s + n / 2, next++);
  });
  dev.AttachStream(true);
  out.Advance(300);  // 13230 frames
  ASSERT_GE(calls.size(), 5u);
  auto s = out.Captured();
  // Both halves play silence first; the first refill (of half 0, requested
  // when playback entered half 1) is heard from frame 4096 on.
  EXPECT_EQ(s[2 * 4095], 0);
  EXPECT_EQ(s[2 * 4096], 1);
  EXPECT_EQ(s[2 * 6144], 2);
  EXPECT_EQ(s[2 * 8192], 3);
  // Refills come when each half has just been played: every 2048 frames.
  for (size_t i = 0; i < calls.size(); ++i)
    EXPECT_NEAR(static_cast<double>(calls[i].first), 2048.0 * (i + 1), 44.0) << i;
  dev.AttachStream(false);
  const size_t before = calls.size();
  out.Advance(200);
  EXPECT_EQ(calls.size(), before);
  EXPECT_EQ(out.Captured().back(), 0);
  dev.DestroyStream();
}

TEST(SoundDeviceTest, HeadlessClockRendersExactFrameCounts) {
  platform::HeadlessAudioOut out;
  out.SetCapture(true);
  // 333 ms are 14685.3 frames, so the fraction has to be carried from call to call. Rounding each
  // step down would give 14685 + 14685 + 14729 = 44099, one frame short.
  out.Advance(333);
  out.Advance(333);
  out.Advance(334);
  EXPECT_EQ(out.FramesRendered(), 44100u);
  EXPECT_EQ(out.NowMs(), 1000u);
  EXPECT_EQ(out.Captured().size(), 88200u);
}

TEST(SoundDeviceTest, DumpedWavReadsBackExactly) {
  test::TempDir dir;
  platform::HeadlessAudioOut out;
  out.SetCapture(true);
  SoundDevice dev(out);
  ASSERT_TRUE(dev.Start(nullptr));
  auto ramp = std::make_shared<PcmData>(2000);
  for (size_t i = 0; i < ramp->size(); ++i) (*ramp)[i] = static_cast<int16_t>(i * 16 - 16000);
  dev.Attach(0, ramp);
  dev.PlayChannel(0, true);
  out.Advance(50);
  const auto file = dir.path() / "mix.wav";
  std::string error;
  platform::DiskFileSystem disk;
  ASSERT_TRUE(out.WriteWav(disk, file, &error)) << error;
  std::string bytes = test::ReadFileBytes(file);
  auto data = ReadRiffWave(MemoryStream(std::string_view(bytes)));
  ASSERT_TRUE(data);
  std::vector<int16_t> back = test::Samples(*data);
  EXPECT_EQ(back, std::vector<int16_t>(out.Captured().begin(), out.Captured().end()));
  EXPECT_FALSE(out.WriteWav(disk, dir.path() / "no" / "such" / "folder" / "x.wav", &error));
  EXPECT_FALSE(error.empty());
}

// The refill callback runs on another thread than the test, so the counter and the flag it shares
// are atomic. A call on the wrong thread is noted in the flag and checked at the end.
TEST(SoundDeviceTest, RefillsRunOnTheRefillThreadWhileChannelsChange) {
  test::ThreadedOut out;
  SoundDevice dev(out);
  std::atomic<int> refills{0};
  std::atomic<bool> onMain{false};
  const auto mainId = std::this_thread::get_id();
  dev.CreateStream(0x4000, [&](uint8_t* dst, size_t n) {
    if (std::this_thread::get_id() == mainId) onMain = true;
    std::memset(dst, 1, n);
    ++refills;
  });
  dev.AttachStream(true);
  ASSERT_TRUE(dev.Start(nullptr));
  // The main thread keeps changing channels while the device plays.
  for (int i = 0; refills < 20 && i < 2000000; ++i) {
    // The index picks the channel and varies the rest: waves of 64 to 163 frames, volumes from 0
    // to -2999, looping on even turns. Swaps and detaching hit channels that may be sounding at
    // that moment.
    const int ch = i % SoundDevice::kStaticChannels;
    dev.Attach(ch, Constant(static_cast<int16_t>(i), 64 + i % 100));
    dev.SetChannelVolume(ch, -(i % 3000));
    dev.PlayChannel(ch, i % 2 == 0);
    if (i % 7 == 0) dev.SwapChannels(ch, (ch + 3) % SoundDevice::kStaticChannels);
    if (i % 11 == 0) dev.Attach(ch, nullptr);
    (void)dev.ChannelStatus(ch);
  }
  // The loop also ends after 2000000 turns, so a device that stopped refilling fails here instead
  // of hanging the test.
  EXPECT_GE(refills.load(), 20);
  EXPECT_FALSE(onMain.load());
  dev.DestroyStream();
  // Read once DestroyStream has returned: from then on the callback must not run again, and
  // Shutdown must not bring a last refill either.
  const int after = refills.load();
  dev.Shutdown();
  EXPECT_EQ(refills.load(), after);
}

}  // namespace
}  // namespace kel
