// The stream decoder: formats, loop points, fades, gain, seeking, the start
// search and the heard position.
#include "audio/ogg_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/loop_points.h"
#include "audio_test_util.h"
#include "fixtures/ogg_reader.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/temp_dir.h"

namespace kel {
namespace {

using test::MakeOgg;
using test::OggSpec;

constexpr size_t kHalf = 0x10000;

MemoryStream Bytes(const std::string& s) { return MemoryStream(std::string_view(s)); }

std::unique_ptr<TOggData> OpenOgg(const OggSpec& spec, SoundClock clock = nullptr) {
  auto d = std::make_unique<TOggData>(kHalf * 2, std::move(clock));
  std::string error;
  EXPECT_TRUE(d->Open(Bytes(MakeOgg(spec)), &error)) << error;
  return d;
}

// Fills half after half until the decoder stops (or limit bytes).
std::vector<int16_t> PlayOut(TOggData& d, size_t limit = 60 * 176400) {
  std::vector<int16_t> out;
  std::vector<uint8_t> buf(kHalf);
  while (out.size() * 2 < limit) {
    if (d.State() < 2) break;
    size_t n = d.Fill(buf.data(), buf.size());
    const auto* s = reinterpret_cast<const int16_t*>(buf.data());
    out.insert(out.end(), s, s + n / 2);
    if (n < buf.size()) break;
  }
  return out;
}

TEST(OggDataTest, InputFormatsBecome44100StereoAtTheirPitch) {
  struct Case {
    int rate, channels;
  } cases[] = {{44100, 2}, {44100, 1}, {22050, 2}, {22050, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
    OggSpec spec;
    spec.rate = c.rate;
    spec.channels = c.channels;
    spec.freq = 1000;
    spec.seconds = 1.0;
    auto d = OpenOgg(spec);
    EXPECT_EQ(d->DecodedLength(), 176400u);
    EXPECT_NEAR(d->TotalTime(), 1.0, 1e-6);
    d->Play(false);
    std::vector<int16_t> out = PlayOut(*d);
    EXPECT_EQ(out.size(), 44100u * 2);
    EXPECT_NEAR(test::MeasureFrequency(out, 0), 1000.0, 5.0);
    EXPECT_NEAR(test::MeasureFrequency(out, 1), 1000.0, 5.0);
    if (c.channels == 1) {
      for (size_t i = 0; i < out.size(); i += 2) ASSERT_EQ(out[i], out[i + 1]) << "frame " << i / 2;
    }
    EXPECT_EQ(d->State(), 1);  // stopped by itself at the end
  }
}

TEST(OggDataTest, UnplayableFilesAreRefusedOrStopWithoutHarm) {
  static const std::string kFailed = test::Sj("ファイルの読み込みに失敗");
  std::string ogg = MakeOgg(OggSpec{});
  struct Case {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"empty", ""}, {"not ogg", "RIFF....WAVEfmt "}, {"headers cut", ogg.substr(0, 60)}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    TOggData d(kHalf * 2, nullptr);
    std::string error;
    EXPECT_FALSE(d.Open(Bytes(c.bytes), &error));
    EXPECT_EQ(error, kFailed);
    EXPECT_EQ(d.State(), 0);
    d.Play(true);
    std::vector<uint8_t> buf(64, 0xAA);
    EXPECT_EQ(d.Fill(buf.data(), buf.size()), 0u);
    EXPECT_EQ(buf, std::vector<uint8_t>(64, 0));
  }
  // Rates other than 44100 and 22050 and more than two channels open but are
  // a decoding error when played: the channel stops and rewinds.
  OggSpec odd[2];
  odd[0].rate = 32000;
  odd[1].channels = 3;
  for (const OggSpec& spec : odd) {
    SCOPED_TRACE(testing::Message() << spec.rate << " Hz, " << spec.channels << " channels");
    auto d = OpenOgg(spec);
    d->Play(true);
    std::vector<uint8_t> buf(kHalf, 0xAA);
    EXPECT_EQ(d->Fill(buf.data(), buf.size()), 0u);
    EXPECT_EQ(buf, std::vector<uint8_t>(kHalf, 0));
    EXPECT_EQ(d->State(), 1);
    EXPECT_EQ(d->DecodeErrors(), 1);
    EXPECT_DOUBLE_EQ(d->Tell(), 0.0);
  }
}

TEST(OggDataTest, CutFilePlaysWhatItHoldsAndStops) {
  OggSpec spec;
  spec.seconds = 10;
  std::string ogg = MakeOgg(spec);
  auto d = std::make_unique<TOggData>(kHalf * 2, nullptr);
  ASSERT_TRUE(d->Open(Bytes(ogg.substr(0, ogg.size() / 2)), nullptr));
  // What its complete pages hold.
  EXPECT_GT(d->TotalTime(), 1.0);
  EXPECT_LT(d->TotalTime(), 8.0);
  d->Play(false);
  std::vector<int16_t> out = PlayOut(*d, 20 * 176400);
  EXPECT_NEAR(out.size() / 2 / 44100.0, d->TotalTime(), 0.001);
  EXPECT_EQ(d->State(), 1);
  EXPECT_EQ(d->DecodeErrors(), 0);
}

TEST(LoopPointsTest, CommentLinesParse) {
  struct Case {
    std::vector<std::string> comments;
    int index;
    LoopPoint want;
  } cases[] = {
      {{"COMMENT=*loop,0,12.5,95.0,-1"}, 0, {12.5, 95.0, -1, 0}},
      {{"comment=*LOOP, 3 , 1 ,\t2,4 // note"}, 3, {1, 2, 4, 0}},
      {{"COMMENT=*loop,5"}, 5, {0, 0, -1, 0}},  // defaults
      {{"COMMENT=x\r\n*loop,2,1.5,7"}, 2, {1.5, 7, -1, 0}},
      {{"COMMENT=x\n*loop,2,1.5,7"}, 2, {1.5, 7, -1, 0}},
      {{"TITLE=*loop,1,1,1,1", "COMMENT=*loop,1,2,3,1"}, 1, {2, 3, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comments.back());
    auto points = ParseLoopPoints(c.comments);
    EXPECT_EQ(points[c.index], c.want);
  }
  // Out of range indexes, non-finite times and later COMMENT entries are
  // ignored: every point stays inert.
  std::vector<std::vector<std::string>> ignored = {{"COMMENT=*loop,16,1,2,-1"},
                                                   {"COMMENT=*loop,-1,1,2,-1"},
                                                   {"COMMENT=*loop,0,nan,2,-1"},
                                                   {"COMMENT=*loop,0,1,inf,-1"},
                                                   {"COMMENT=x", "COMMENT=*loop,0,1,2,-1"},
                                                   {"COMMENT=loop,0,1,2,-1"}};
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.back());
    EXPECT_EQ(ParseLoopPoints(c), (std::array<LoopPoint, kLoopPointCount>{}));
  }
}

TEST(OggDataTest, LoopPointRepeatsItsLimitThenRunsOn) {
  OggSpec spec;
  spec.seconds = 5;
  spec.comments = {test::LoopComment({"*loop,0,1.0,3.0,2"})};
  auto d = OpenOgg(spec);
  EXPECT_EQ(d->LoopPoints()[0], (LoopPoint{1.0, 3.0, 2, 0}));
  d->Play(false);
  std::vector<uint8_t> buf(kHalf);
  size_t total = 0;
  bool sawReset = false;
  int passes = 0;
  double last = 0;
  while (d->State() == 2) {
    total += d->Fill(buf.data(), buf.size());
    double t = d->Tell();
    if (d->State() == 2 && t < last) ++passes;
    last = t;
    if (passes == 2 && t > 3.5 && d->State() == 2) sawReset = d->LoopPoints()[0].counter == 0;
  }
  // 3 s, then 1.0 → 3.0 twice, then 3.0 → 5.0: nine seconds heard.
  EXPECT_NEAR(total / 176400.0, 9.0, 0.01);
  EXPECT_EQ(passes, 2);
  EXPECT_TRUE(sawReset);
}

TEST(OggDataTest, LoopPointsFireOnEveryPassOfALoopingFile) {
  // A 3 s chirp played looping, compared sample for sample with the file read
  // straight through and the jumps made by hand: at the trigger to the
  // target, at the end of the file back to the start.
  struct Case {
    const char* line;
    double target, trigger;
  } cases[] = {
      {"*loop,0,2.0,0.1,-1", 2.0, 0.1},    // the trigger just after each wrap
      {"*loop,0,1.0,3.0,-1", 1.0, 3.0},    // at the end: the loop's jump instead of the wrap
      {"*loop,0,1.5,0.0,-1", 1.5, 0.0},    // at the start, and after every wrap
      {"*loop,0,1.0,1.05,-1", 1.0, 1.05},  // many passes within one fill
      {"*loop,0,1.0,1.0,-1", 1.0, 1.0},    // sends playback where it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    OggSpec spec;
    spec.seconds = 3;
    spec.freq = 300;
    spec.freqEnd = 1500;
    spec.comments = {test::LoopComment({c.line})};
    const std::string bytes = MakeOgg(spec);
    const std::vector<int16_t> file = test::DecodeOgg(bytes);
    ASSERT_EQ(file.size(), 2u * 3 * 44100);
    TOggData d(kHalf * 2, nullptr);
    std::string error;
    ASSERT_TRUE(d.Open(Bytes(bytes), &error)) << error;
    d.Play(true);
    std::vector<int16_t> out;
    std::vector<uint8_t> buf(kHalf);
    while (out.size() < 2u * 8 * 44100) {
      ASSERT_EQ(d.Fill(buf.data(), buf.size()), kHalf);
      const auto* s = reinterpret_cast<const int16_t*>(buf.data());
      out.insert(out.end(), s, s + kHalf / 2);
    }
    const auto trigger = static_cast<size_t>(std::lround(c.trigger * 44100));
    const auto target = static_cast<size_t>(std::lround(c.target * 44100));
    size_t f = 0, i = 0;
    for (; i < out.size() / 2; ++i) {
      if (f == file.size() / 2) f = trigger == f ? target : 0;
      if (f == trigger) f = target;
      if (out[2 * i] != 254 * file[2 * f] / 256 || out[2 * i + 1] != 254 * file[2 * f + 1] / 256)
        break;
      ++f;
    }
    EXPECT_EQ(i, out.size() / 2) << "differs at " << i / 44100.0 << " s";
  }
}

TEST(OggDataTest, TwoLoopPointsInOneFillFireOnlyTheFirstReached) {
  // Both triggers (1.00 s and 1.05 s) fall in the third fill of 0.37 s,
  // whichever index each has.
  const char* orders[][2] = {{"*loop,0,0.5,1.0,1", "*loop,1,0.0,1.05,1"},
                             {"*loop,0,0.0,1.05,1", "*loop,1,0.5,1.0,1"}};
  for (auto& lines : orders) {
    SCOPED_TRACE(lines[0]);
    OggSpec spec;
    spec.seconds = 3;
    spec.comments = {test::LoopComment({lines[0], lines[1]})};
    auto d = OpenOgg(spec);
    d->Play(false);
    std::vector<uint8_t> buf(kHalf);
    const double span = kHalf / 176400.0;
    double d0 = 0;
    for (int i = 0; i < 3; ++i) {
      d0 = d->Tell();
      ASSERT_EQ(d->Fill(buf.data(), buf.size()), kHalf);
    }
    ASSERT_LT(d0, 1.0);
    ASSERT_GT(d0 + span, 1.05);
    // Jumped once, at 1.0 to 0.5: the rest of the fill came after 0.5.
    EXPECT_NEAR(d->Tell(), 0.5 + (d0 + span - 1.0), 0.002);
  }
}

TEST(OggDataTest, StreamGainTable) {
  struct Case {
    int group;
    double volume;
    int64_t k;
    int16_t in, out;
  } cases[] = {
      {255, 1.0, 254, 32767, 32511},
      {255, 1.0, 254, -32768, -32512},
      {255, 1.0, 254, 1, 0},
      {255, 1.0, 254, -1, 0},  // toward zero
      {255, 2.0, 508, 32767, 32766},
      {255, 2.0, 508, -32768, -32766},
      {255, 2.0, 508, -1, -1},
      {255, 259 / 256.0, 256, -32768, -32766},
      {255, 259 / 256.0, 256, 1000, 1000},
      {128, 1.0, 127, 32767, 16255},
      {0, 1.0, 0, 32767, 0},
      {255, 0.0, 0, -32768, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.volume << " " << c.in);
    const int64_t k = StreamGainFactor(c.group, std::llround(c.volume * kVolumeUnity));
    EXPECT_EQ(k, c.k);
    EXPECT_EQ(ApplyStreamGain(k, c.in), c.out);
  }
}

TEST(OggDataTest, FadesArriveAndSilenceStops) {
  OggSpec spec;
  spec.seconds = 6;
  {
    auto d = OpenOgg(spec);
    d->Play(true);
    d->FadeTo(2.0, 0.0);
    std::vector<int16_t> out = PlayOut(*d);
    EXPECT_EQ(d->State(), 1);
    EXPECT_NEAR(out.size() / 2 / 44100.0, 2.0, 0.4);
    auto tail = test::FrameRange(out, out.size() / 2 - 4410, out.size() / 2);
    EXPECT_LT(test::Rms(tail, 0), 0.01);
  }
  // A step that rounds to nothing still arrives: (target − current) smaller
  // than the number of frames of the fade.
  struct Case {
    double seconds, from, to;
  } cases[] = {{100.0, 1.0, 1.0 - 1e-7}, {60.0, 0.5, 0.5 + 1e-7}, {0.005, 1.0, 0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    auto d = OpenOgg(spec);
    d->FadeTo(0, c.from);
    d->FadeTo(c.seconds, c.to);
    d->Play(true);
    std::vector<uint8_t> buf(kHalf);
    for (int i = 0; i < 4; ++i) d->Fill(buf.data(), buf.size());
    EXPECT_EQ(d->CurrentVolume(), d->TargetVolume());
    EXPECT_NEAR(d->TargetVolume(), c.to, 2e-9);
  }
}

TEST(OggDataTest, SeekAndStartSearch) {
  OggSpec spec;
  spec.seconds = 4;
  spec.leadingSilence = 1.5;
  auto d = OpenOgg(spec);
  struct Seek {
    double to, want;
  } seeks[] = {{2.5, 2.5}, {-3, 0}, {99, 4.0}, {NAN, 4.0}};
  for (const Seek& s : seeks) {
    d->SeekTo(s.to);
    EXPECT_NEAR(d->Tell(), s.want, 1e-3) << s.to;
  }
  d->SeekTo(0);
  d->FindSound(100);
  EXPECT_NEAR(d->Tell(), 1.4, 0.01);  // 0.2 s before the first block found at 1.6 s
  d->SeekTo(2.0);
  d->FindSound(1000000);  // nothing that loud: back to the start
  EXPECT_DOUBLE_EQ(d->Tell(), 0.0);
}

TEST(OggDataTest, HeardPositionFollowsTheClockAndIsNeverNegative) {
  uint64_t now = 1000;
  OggSpec spec;
  spec.seconds = 5;
  auto d = OpenOgg(spec, [&now] { return now; });
  const double half = kHalf / 176400.0;
  std::vector<int32_t> mix(kHalf / 2);
  d->Play(false);
  EXPECT_DOUBLE_EQ(d->HeardPosition(), 0.0);
  d->FillHalf(mix.data());  // first half: heard only after the other half
  EXPECT_DOUBLE_EQ(d->HeardPosition(), 0.0);
  now += 200;
  EXPECT_DOUBLE_EQ(d->HeardPosition(), 0.0);
  now += 171;
  d->FillHalf(mix.data());
  EXPECT_NEAR(d->HeardPosition(), 0.0, 1e-9);
  now += 250;
  EXPECT_NEAR(d->HeardPosition(), 0.25, 1e-6);
  now += 5000;  // no fill for long: the decoder's position
  EXPECT_NEAR(d->HeardPosition(), 2 * half, 1e-6);
}

}  // namespace
}  // namespace kel
