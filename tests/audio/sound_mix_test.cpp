// What a player hears: the whole sound system on the headless device, music
// and an effect found in the mix at their pitch and level, the position
// heard following the clock.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_util.h"
#include "sound_fixture.h"

namespace kel {
namespace {

using test::OggSpec;

class SoundMixTest : public test::SoundFixture {
 protected:
  std::span<const int16_t> Seconds(double from, double to) {
    return test::FrameRange(out_.Captured(), static_cast<size_t>(from * 44100),
                            static_cast<size_t>(to * 44100));
  }
};

// Full volume through the stream gain is 254/256 of the file's level.
constexpr double kFullGain = 254.0 / 256.0;

TEST_F(SoundMixTest, LoopingMusicIsHeardAtItsPitchAndLevel) {
  OggSpec spec;
  spec.seconds = 1.0;
  spec.freq = 440;
  spec.amplitude = 0.5;
  WriteOgg("bgm\\loop.ogg", spec);
  ASSERT_TRUE(Streams().Load(0, "bgm\\loop.ogg", 0, false, 0));
  Streams().Play(0, true);
  out_.Advance(3500);
  // The first half filled after the start is heard once the other half has
  // played: 0x20000 bytes after the stream began.
  const double start = 0x20000 / 176400.0;
  EXPECT_LT(test::Rms(Seconds(0, start - 0.01), 0), 1e-4);
  for (double t : {1.0, 2.0, 2.8}) {  // across the file's end: it loops
    SCOPED_TRACE(t);
    auto s = Seconds(t, t + 0.4);
    EXPECT_NEAR(test::MeasureFrequency(s, 0), 440.0, 2.0);
    EXPECT_NEAR(test::Rms(s, 0), 0.5 / std::sqrt(2.0) * kFullGain, 0.01);
    EXPECT_NEAR(test::Rms(s, 1), 0.5 / std::sqrt(2.0) * kFullGain, 0.01);
  }
  EXPECT_EQ(Streams().GetState(0), 3);
}

TEST_F(SoundMixTest, GroupVolumeAndFadeReachTheMix) {
  OggSpec spec;
  spec.seconds = 5.0;
  WriteOgg("bgm\\a.ogg", spec);
  sound_->SetGroupVolume(0, 128);
  sound_->ApplyGroupVolumes();
  ASSERT_TRUE(Streams().Load(0, "bgm\\a.ogg", 0, false, 0));
  Streams().Play(0, false);
  out_.Advance(2000);
  // k = ⌊255·128/256⌋ = 127 of 256.
  EXPECT_NEAR(test::Rms(Seconds(1.0, 1.9), 0), 0.5 / std::sqrt(2.0) * 127 / 256, 0.01);
  Streams().SetVolume(0, 0, 500);
  out_.Advance(2500);
  EXPECT_EQ(Streams().GetState(0), 1);  // faded to silence, then stopped
  EXPECT_LT(test::Rms(Seconds(4.0, 4.5), 0), 1e-4);
}

TEST_F(SoundMixTest, HeardPositionFollowsTheVirtualClock) {
  OggSpec spec;
  spec.seconds = 6.0;
  WriteOgg("bgm\\a.ogg", spec);
  ASSERT_TRUE(Streams().Load(3, "bgm\\a.ogg", 0, false, 0));
  Streams().Play(3, false);
  const double start = 0x20000 / 176400.0;
  double last = -1;
  for (int ms = 100; ms <= 4000; ms += 100) {
    out_.Advance(100);
    const double p = Streams().GetPosition(3);
    EXPECT_GE(p, 0.0);
    EXPECT_GE(p, last);
    last = p;
    if (ms / 1000.0 > start + 0.05) {
      EXPECT_NEAR(p, ms / 1000.0 - start, 0.002) << ms;
    }
  }
  EXPECT_DOUBLE_EQ(Streams().GetLength(3), 6.0);
}

TEST_F(SoundMixTest, EffectIsHeardWithTheMusic) {
  OggSpec se;
  se.seconds = 0.5;
  se.freq = 1000;
  se.amplitude = 0.25;
  WriteOgg("se\\ding.ogg", se);
  ASSERT_TRUE(Effects().Load(2, "se\\ding.ogg", 2, false));
  out_.Advance(100);
  Effects().Play(2, false);
  out_.Advance(1000);
  auto s = Seconds(0.15, 0.55);
  EXPECT_NEAR(test::MeasureFrequency(s, 0), 1000.0, 3.0);
  EXPECT_NEAR(test::Rms(s, 1), 0.25 / std::sqrt(2.0) * kFullGain, 0.01);
  EXPECT_EQ(Effects().GetState(2), 1);  // played once and ended
  EXPECT_LT(test::Rms(Seconds(0.65, 1.1), 0), 1e-4);
  // Disabled, the sound system is silent and effects stop.
  Effects().Play(2, true);
  sound_->Enable(false);
  EXPECT_EQ(Effects().GetState(2), 1);
  const size_t at = out_.FramesRendered();
  out_.Advance(500);
  EXPECT_LT(test::Rms(test::FrameRange(out_.Captured(), at, at + 22050), 0), 1e-6);
}

}  // namespace
}  // namespace kel
