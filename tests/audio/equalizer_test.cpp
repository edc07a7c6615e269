// The equaliser and the level meter.
#include "audio/equalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/ogg_data.h"
#include "audio/ssound.h"
#include "audio_test_util.h"
#include "fixtures/ogg_writer.h"

namespace kel {
namespace {

// Bytes in half of the decoder's buffer: 16384 stereo frames, about 0.37 s.
constexpr size_t kHalf = 0x10000;

// Interleaved stereo with the same sine on both sides; amplitude is a fraction of full scale.
std::vector<int16_t> Sine(double freq, size_t frames, double amplitude = 0.5) {
  std::vector<int16_t> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767 * std::sin(2 * std::numbers::pi * freq * i / 44100.0);
    s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(std::lround(v));
  }
  return s;
}

// Fills one half after another from where the decoder stands. Play must have been called first,
// and bytes that a fill leaves unwritten stay zero.
std::vector<uint8_t> Decode(TOggData& d, int halves) {
  std::vector<uint8_t> out(kHalf * halves);
  for (int i = 0; i < halves; ++i) d.Fill(out.data() + i * kHalf, kHalf);
  return out;
}

// Setting a low curve first proves that a flat one switches the equaliser off again, not merely
// that it was never on. Four halves are about 1.5 s, so the comparison ends within the 2 s of
// sound.
TEST(EqualizerTest, FlatCurveLeavesSamplesBitIdentical) {
  test::OggSpec spec;
  spec.seconds = 2;
  spec.freq = 3000;
  const std::string ogg = test::MakeOgg(spec);
  TOggData plain(kHalf * 2, nullptr), flattened(kHalf * 2, nullptr);
  ASSERT_TRUE(plain.Open(MemoryStream(std::string_view(ogg)), nullptr));
  ASSERT_TRUE(flattened.Open(MemoryStream(std::string_view(ogg)), nullptr));
  const float low[4] = {1, 1, 0, 0};
  const float flat[4] = {1, 1, 1, 1};
  flattened.SetCurve(low, 4, 0);
  EXPECT_TRUE(flattened.EqualizerActive());
  flattened.SetCurve(flat, 4, 0);
  EXPECT_FALSE(flattened.EqualizerActive());
  plain.Play(false);
  flattened.Play(false);
  EXPECT_EQ(Decode(plain, 4), Decode(flattened, 4));
}

TEST(EqualizerTest, LowCurveCutsHighFrequencies) {
  struct Case {
    double freq;
    bool passes;
  } cases[] = {{200, true}, {1000, true}, {5000, true}, {15000, false}, {19000, false}};
  const float low[4] = {1, 1, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    TEqualizer eq;
    eq.SetCurve(low, 4, 0);
    std::vector<int16_t> s = Sine(c.freq, 44100);
    // Leaves out 0.1 s at each end, so that effects at the edges of the block do not count. The
    // same frames are measured after Apply, which works in place, so the ratio is the gain at this
    // frequency.
    const double before = test::Rms(test::FrameRange(s, 4410, 39690), 0);
    eq.Apply(s.data(), 44100);
    const double after = test::Rms(test::FrameRange(s, 4410, 39690), 0);
    if (c.passes) {
      EXPECT_GT(after / before, 0.85);
      EXPECT_LT(after / before, 1.15);
    } else {
      EXPECT_LT(after / before, 0.1);
    }
  }
}

TEST(EqualizerTest, CurvesSetTheBandsAtOnceOrGlide) {
  const float low[4] = {1, 1, 0, 0};
  TEqualizer now;
  now.SetCurve(low, 4, 0);
  EXPECT_FLOAT_EQ(now.CurrentGain(0), 1.0f);
  EXPECT_FLOAT_EQ(now.CurrentGain(85), 1.0f);  // x = 1: the second point
  // The 256 bands span the four points with x = b / 85, so band 170 is x = 2, and the bands from
  // there on lie between the two zero points.
  for (int b = 170; b < 256; ++b) EXPECT_LT(now.CurrentGain(b), 0.01f) << b;
  // Over two seconds: halfway after one second of sound.
  TEqualizer glide;
  glide.SetCurve(low, 4, 2.0);
  EXPECT_FLOAT_EQ(glide.CurrentGain(255), 1.0f);
  EXPECT_FLOAT_EQ(glide.TargetGain(255), 0.0f);
  std::vector<int16_t> s = Sine(440, 44100);
  // The glide advances with the sound processed, not with real time: 44100 frames are one second
  // of its two.
  glide.Apply(s.data(), 44100);
  EXPECT_NEAR(glide.CurrentGain(255), 0.5f, 0.01f);
  std::vector<int16_t> more = Sine(440, 44100);
  glide.Apply(more.data(), 44100);
  EXPECT_FLOAT_EQ(glide.CurrentGain(255), 0.0f);
  // Counts other than 4, 8 and 16 do nothing.
  TEqualizer other;
  const float six[6] = {0, 0, 0, 0, 0, 0};
  other.SetCurve(six, 6, 0);
  EXPECT_FALSE(other.Active());
}

TEST(EqualizerTest, CurveThroughControlPoints) {
  // The curve meets each point at whole x. At 1.5 the cubic gives the mean of the two points plus
  // an eighth of the difference of their tangents: with 0.125 and -0.125, 1 + 0.25 / 8 = 1.03125.
  const float p[4] = {0.5f, 1.0f, 1.0f, 0.5f};
  struct Case {
    double x;
    float want;
  } cases[] = {
      {0.0, 0.5f},
      {1.0, 1.0f},
      {2.0, 1.0f},
      {3.0, 0.5f},
      // Between two equal points the tangents are quartered: 1.03125, not 1.125.
      {1.5, 1.03125f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(EqCurve(p, 4, c.x), c.want) << c.x;
}

// The first argument is the last point, the second the time in ms, and the rest are the other
// points in order. So 255, 500, 128, 255, 64 gives the points 128, 255, 64, 255 over 500 ms. One
// point may be missing, so 4 or 5 arguments make 4 points, 8 or 9 make 8, and 16 or 17 make 16.
TEST(EqualizerTest, EqCommandArgumentForms) {
  struct Case {
    std::vector<int> args;
    int count, ms;
    std::vector<int> points;
  } cases[] = {
      {{255, 500, 128, 255, 64}, 4, 500, {128, 255, 64, 255}},
      {{10, 0, 1, 2}, 4, 0, {1, 2, 0, 10}},  // a missing value counts as 0
      {{7, 100, 1, 2, 3, 4, 5, 6, 7}, 8, 100, {1, 2, 3, 4, 5, 6, 7, 7}},
      {{9, 1, 1, 2, 3, 4, 5, 6}, 8, 1, {1, 2, 3, 4, 5, 6, 0, 9}},
      {{16, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       16,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {{16, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       16,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    auto r = ParseEqualizerArguments(c.args);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, c.count);
    EXPECT_EQ(r->ms, c.ms);
    EXPECT_EQ(std::vector<int>(r->points.begin(), r->points.begin() + r->count), c.points);
  }
  for (size_t n : {0, 1, 3, 6, 7, 10, 15, 18}) {
    std::vector<int> args(n, 255);
    EXPECT_FALSE(ParseEqualizerArguments(args)) << n;
  }
}

TEST(EqualizerTest, LevelOfWhatIsHeard) {
  uint64_t now = 0;
  test::OggSpec spec;
  spec.seconds = 5;
  spec.freq = 500;
  spec.amplitude = 0.5;
  TOggData d(kHalf * 2, [&now] { return now; });
  ASSERT_TRUE(d.Open(MemoryStream(std::string_view(test::MakeOgg(spec))), nullptr));
  EXPECT_DOUBLE_EQ(d.Level(2), 0.0);
  d.Play(true);
  std::vector<int32_t> mix(kHalf / 2);
  d.FillHalf(mix.data());
  // 371 ms is about the length of one half, so the second fill comes when a playing buffer would
  // ask for it.
  now += 371;
  d.FillHalf(mix.data());
  now += 100;
  // A sine's mean absolute value is 2/π of its peak (254/256 after the gain).
  const double want = 0.5 * 2 / std::numbers::pi * 254 / 256;
  EXPECT_NEAR(d.Level(0), want, 0.02);
  EXPECT_NEAR(d.Level(1), want, 0.02);
  EXPECT_NEAR(d.Level(2), want, 0.02);
  now += 2000;  // no fill for longer than the buffer lasts
  EXPECT_DOUBLE_EQ(d.Level(2), 0.0);
  // Puts the clock back into the range where sound was heard, so that the zero below comes from
  // Stop and not from the overdue fill.
  now -= 2000;
  d.Stop();
  EXPECT_DOUBLE_EQ(d.Level(2), 0.0);
}

}  // namespace
}  // namespace kel
