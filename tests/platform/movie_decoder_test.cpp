// The FFmpeg movie decoder on clips made at test time: every picture in
// order, at its time, close to the frame it was made from; the sound as
// 44100 Hz stereo; seeking; damaged and hostile files failing cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/movie_writer.h"
#include "platform/movie/ffmpeg_movie.h"

namespace kel::platform {
namespace {

using test::ClipSpec;

// Gives null if the decoder refuses the bytes. The reason is copied to error in that case alone;
// after a success error keeps what it held.
std::unique_ptr<MovieDecoder> OpenClip(const std::vector<uint8_t>& bytes,
                                       std::string* error = nullptr,
                                       const FfmpegMovieOptions& options = {}) {
  auto d = MakeFfmpegMovieDecoder(options);
  std::string why;
  if (!d->Open(std::make_unique<MemoryReadableFile>(bytes), &why)) {
    if (error) *error = why;
    return nullptr;
  }
  return d;
}

// One decoded picture: a 32-bit word per pixel, rows packed without gaps, and its start time in
// microseconds.
struct Picture {
  std::vector<uint32_t> pixels;
  int64_t us = 0;
};

// Reads until NextPicture gives something other than a picture. That result goes to last, so that
// a caller can tell a regular end from a failure.
std::vector<Picture> ReadAll(MovieDecoder& d, MovieDecoder::Result* last = nullptr) {
  std::vector<Picture> out;
  const MovieInfo& info = d.Info();
  for (;;) {
    Picture p;
    // The buffer is made anew for each picture because the previous one was moved into the list.
    // The cast makes the product a size_t before it can overflow an int.
    p.pixels.assign(static_cast<size_t>(info.width) * info.height, 0);
    const MovieDecoder::Result r = d.NextPicture(p.pixels.data(), info.width, &p.us);
    if (r != MovieDecoder::Result::kPicture) {
      if (last) *last = r;
      return out;
    }
    out.push_back(std::move(p));
  }
}

// Which source frame a picture is closest to, and how close.
int NearestFrame(const ClipSpec& spec, const std::vector<uint32_t>& pixels, double* error) {
  // Stays -1 if the clip has no frames. On a tie the earlier frame wins, since a later one must be
  // strictly closer.
  int best = -1;
  double bestDiff = 1e9;
  for (int i = 0; i < spec.frames; ++i) {
    const std::vector<uint32_t> want = test::FramePixels(spec, i);
    const double diff = test::MeanAbsDiff(want.data(), pixels.data(), want.size());
    if (diff < bestDiff) best = i, bestDiff = diff;
  }
  if (error) *error = bestDiff;
  return best;
}

// One container and codec pairing. An audio name without characters means a clip without sound;
// quality goes to the clip writer as it is, with values chosen per codec.
struct ClipCase {
  const char* container;
  const char* video;
  const char* audio;
  int quality;
};

class MovieDecoderClips : public testing::TestWithParam<ClipCase> {};

TEST_P(MovieDecoderClips, EveryPictureInOrderAtItsTimeNearItsFrame) {
  const ClipCase& c = GetParam();
  // Encoders depend on how FFmpeg was built, so a missing one skips the case instead of failing
  // it. The audio encoder is asked for only if the case names one.
  if (!test::HasEncoder(c.video) || (*c.audio && !test::HasEncoder(c.audio)))
    GTEST_SKIP() << "this FFmpeg has no " << c.video << " or " << c.audio << " encoder";
  ClipSpec spec;
  spec.container = c.container;
  spec.videoCodec = c.video;
  spec.audioCodec = c.audio;
  spec.quality = c.quality;
  spec.frames = 20;
  std::string error;
  const std::vector<uint8_t> clip = test::WriteClip(spec, &error);
  ASSERT_FALSE(clip.empty()) << error;

  auto d = OpenClip(clip, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->Info().width, spec.width);
  EXPECT_EQ(d->Info().height, spec.height);
  EXPECT_EQ(d->Info().hasAudio, *c.audio != 0);
  MovieDecoder::Result last{};
  const std::vector<Picture> pictures = ReadAll(*d, &last);
  EXPECT_EQ(last, MovieDecoder::Result::kEnd) << d->Error();
  ASSERT_EQ(pictures.size(), static_cast<size_t>(spec.frames));
  for (int i = 0; i < spec.frames; ++i) {
    SCOPED_TRACE(i);
    // At 25 frames a second, picture 3 is due at 3 * 1e6 / 25 = 120000 us. The millisecond of
    // slack allows for containers that store rounded times.
    EXPECT_NEAR(static_cast<double>(pictures[i].us), i * 1e6 * spec.fpsDen / spec.fpsNum, 1000.0);
    double diff = 0;
    // Comparing with the whole clip, not just frame i, exposes a dropped, repeated or swapped
    // picture even where neighbouring frames look much alike.
    EXPECT_EQ(NearestFrame(spec, pictures[i].pixels, &diff), i);
    // Within what the codec loses at this quality (8-bit channels).
    EXPECT_LT(diff, 6.0);
    // Opaque, as every picture of ours.
    EXPECT_EQ(pictures[i].pixels[0] >> 24, 0xFFu);
  }
  // The sound is read after the last picture has been taken, so reading pictures to the end must
  // not lose it.
  if (*c.audio) {
    // All of the sound, at 44100 Hz stereo, about as long as the pictures.
    std::vector<int16_t> pcm;
    // ReadAudio counts in stereo frames: 1024 of them fill these 2048 samples, and n frames are n
    // * 2 samples.
    int16_t block[2048];
    while (size_t n = d->ReadAudio(block, 1024)) pcm.insert(pcm.end(), block, block + n * 2);
    EXPECT_TRUE(d->AudioEnded());
    const double seconds = static_cast<double>(pcm.size()) / 2 / 44100;
    EXPECT_NEAR(seconds, spec.frames * double(spec.fpsDen) / spec.fpsNum, 0.1);
    // The tone's pitch: sign changes of the left side in the middle part.
    int crossings = 0;
    // Clearing the lowest bit keeps both bounds on a left sample: a size of 10 gives 2 and 7, and
    // the 7 becomes 6. The outer quarters are left out because codecs may add padding or fade
    // there.
    const size_t from = pcm.size() / 4 & ~size_t{1}, to = pcm.size() * 3 / 4 & ~size_t{1};
    for (size_t i = from + 2; i < to; i += 2)
      if ((pcm[i - 2] < 0) != (pcm[i] < 0)) ++crossings;
    // A tone changes sign twice per period, so half the crossings divided by the seconds is its
    // pitch: 352 crossings in 0.4 s make 440 Hz.
    const double hz = crossings / 2.0 / (static_cast<double>(to - from) / 2 / 44100);
    EXPECT_NEAR(hz, spec.toneHz, 15.0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, MovieDecoderClips,
    testing::Values(ClipCase{"matroska", "mpeg4", "", 2}, ClipCase{"avi", "mpeg4", "", 2},
                    ClipCase{"mp4", "libx264", "", 18}, ClipCase{"mpeg", "mpeg1video", "", 2},
                    ClipCase{"ogg", "libtheora", "", 10}, ClipCase{"webm", "libvpx", "", 0},
                    ClipCase{"matroska", "mpeg4", "mp2", 2}, ClipCase{"mp4", "libx264", "aac", 18},
                    ClipCase{"avi", "mpeg4", "pcm_s16le", 2},
                    ClipCase{"ogg", "libtheora", "libvorbis", 10}),
    [](const testing::TestParamInfo<ClipCase>& info) {
      // Builds names such as mp4_libx264_aac. gtest accepts only letters, digits and underscores
      // here, so other characters are replaced.
      std::string name = std::string(info.param.container) + "_" + info.param.video +
                         (*info.param.audio ? std::string("_") + info.param.audio : "");
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(MovieDecoder, TimesStartAtZeroWhateverTheStreamStartTime) {
  for (const char* container : {"matroska", "mpegts"}) {
    SCOPED_TRACE(container);
    ClipSpec spec;
    spec.container = container;
    // Comparing with a std::string compares the text; two plain char pointers would compare
    // addresses.
    spec.videoCodec = container == std::string("mpegts") ? "mpeg2video" : "mpeg4";
    spec.startUs = 2500000;
    spec.frames = 5;
    const std::vector<uint8_t> clip = test::WriteClip(spec);
    ASSERT_FALSE(clip.empty());
    auto d = OpenClip(clip);
    ASSERT_TRUE(d);
    const std::vector<Picture> pictures = ReadAll(*d);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[0].us, 0);
    // Four frame lengths of 40000 us after the first picture, with nothing left of the 2.5 s start
    // time.
    EXPECT_NEAR(static_cast<double>(pictures[4].us), 4 * 40000.0, 1000.0);
  }
}

TEST(MovieDecoder, SoundThatStartsLaterKeepsItsPlaceAfterSilence) {
  ClipSpec spec;
  spec.frames = 25;
  spec.audioCodec = "pcm_s16le";
  spec.container = "matroska";
  spec.audioDelayUs = 400000;
  const std::vector<uint8_t> clip = test::WriteClip(spec);
  ASSERT_FALSE(clip.empty());
  auto d = OpenClip(clip);
  ASSERT_TRUE(d);
  std::vector<int16_t> pcm;
  int16_t block[2048];
  while (size_t n = d->ReadAudio(block, 1024)) pcm.insert(pcm.end(), block, block + n * 2);
  // Silent for the first 0.4 s, the tone from there.
  size_t firstSound = pcm.size();
  // i counts samples of both sides, hence the halving to get a frame number. The threshold of 1000
  // passes over faint noise.
  for (size_t i = 0; i < pcm.size(); ++i)
    if (std::abs(pcm[i]) > 1000) {
      firstSound = i / 2;
      break;
    }
  EXPECT_NEAR(static_cast<double>(firstSound) / 44100, 0.4, 0.005);
  // 0.4 s of silence and 25 frames of 40 ms, which is 1 s of tone.
  EXPECT_NEAR(static_cast<double>(pcm.size()) / 2 / 44100, 1.4, 0.05);
}

// The sound's layout may change inside a file (MPEG program streams join
// byte to byte; damaged frame headers do the same): the second part, mono at
// another pitch, is heard on both sides at its own pitch.
TEST(MovieDecoder, SoundThatChangesItsChannelsMidwayIsConvertedAfresh) {
  if (!test::HasEncoder("mp2")) GTEST_SKIP() << "this FFmpeg has no mp2 encoder";
  ClipSpec spec;
  spec.container = "mpeg";
  spec.videoCodec = "mpeg1video";
  spec.audioCodec = "mp2";
  spec.frames = 25;
  std::vector<uint8_t> clip = test::WriteClip(spec);
  spec.soundChannels = 1;
  spec.toneHz = 880;
  const std::vector<uint8_t> mono = test::WriteClip(spec);
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(mono.empty());
  // Joined byte to byte, so the decoder meets the new sound layout in the middle of one stream.
  clip.insert(clip.end(), mono.begin(), mono.end());

  auto d = OpenClip(clip);
  ASSERT_TRUE(d);
  // A lower bound: the first part must come out whole, while the number of pictures from the
  // appended part is left open.
  EXPECT_GE(ReadAll(*d).size(), 25u);
  std::vector<int16_t> pcm;
  int16_t block[2048];
  while (size_t n = d->ReadAudio(block, 1024)) pcm.insert(pcm.end(), block, block + n * 2);
  EXPECT_NEAR(static_cast<double>(pcm.size()) / 2 / 44100, 2.0, 0.15);
  // The last quarter: the mono part on both sides, at 880 Hz.
  const size_t from = pcm.size() * 3 / 4 & ~size_t{1}, to = pcm.size() - 2 * 4410;
  ASSERT_LT(from, to);
  int crossings = 0, apart = 0;
  for (size_t i = from + 2; i < to; i += 2) {
    if ((pcm[i - 2] < 0) != (pcm[i] < 0)) ++crossings;
    // Mono sound must reach both sides alike; a small difference from conversion is allowed.
    if (std::abs(pcm[i] - pcm[i + 1]) > 300) ++apart;
  }
  EXPECT_NEAR(crossings / 2.0 / (static_cast<double>(to - from) / 2 / 44100), 880, 20);
  EXPECT_EQ(apart, 0);
}

TEST(MovieDecoder, SeekShowsThePictureOfThatTimeAndResumesTheSound) {
  ClipSpec spec;
  spec.frames = 50;
  // A key frame every 10 pictures is one every 400000 us, so most of the times below need decoding
  // forward from an earlier key frame.
  spec.gopSize = 10;
  spec.audioCodec = "mp2";
  const std::vector<uint8_t> clip = test::WriteClip(spec);
  ASSERT_FALSE(clip.empty());
  // The expected frame is the one on show at that time: 1234000 / 40000 is 30.85, so frame 30, and
  // 150000 / 40000 is 3.75, so frame 3.
  struct Case {
    int64_t us;
    int frame;
  };
  // Between key frames, on a picture's start, before the first key frame
  // after the start, and back to the beginning.
  for (const Case& c : {Case{1234000, 30}, Case{800000, 20}, Case{150000, 3}, Case{0, 0}}) {
    SCOPED_TRACE(c.us);
    auto d = OpenClip(clip);
    ASSERT_TRUE(d);
    // Some of it played first.
    std::vector<uint32_t> pixels(64 * 48);
    int64_t us = 0;
    // Seven pictures reach frame 6, which makes the seeks to 150000 and 0 go backwards and the
    // other two forwards.
    for (int i = 0; i < 7; ++i) d->NextPicture(pixels.data(), 64, &us);
    ASSERT_TRUE(d->Seek(c.us));
    ASSERT_EQ(d->NextPicture(pixels.data(), 64, &us), MovieDecoder::Result::kPicture);
    // The time given is the picture's own start, not the time asked for: a seek to 1234000 gives
    // 1200000.
    EXPECT_EQ(us, c.frame * 40000);
    EXPECT_EQ(NearestFrame(spec, pixels, nullptr), c.frame);
    ASSERT_EQ(d->NextPicture(pixels.data(), 64, &us), MovieDecoder::Result::kPicture);
    EXPECT_EQ(us, (c.frame + 1) * 40000);
    // The sound left: from the time to the end.
    size_t frames = 0;
    int16_t block[2048];
    while (size_t n = d->ReadAudio(block, 1024)) frames += n;
    // The sound starts at the exact time asked for, not at the picture's start: 2.0 - 1.234 leaves
    // 0.766 s.
    EXPECT_NEAR(static_cast<double>(frames) / 44100, 2.0 - c.us / 1e6, 0.06);
  }
}

TEST(MovieDecoder, ACutFilePlaysWhatItHoldsAndEnds) {
  ClipSpec spec;
  spec.frames = 30;
  spec.audioCodec = "mp2";
  const std::vector<uint8_t> clip = test::WriteClip(spec);
  ASSERT_FALSE(clip.empty());
  for (double keep : {0.8, 0.5, 0.2}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> cut(clip.begin(), clip.begin() + static_cast<ptrdiff_t>(clip.size() * keep));
    auto d = OpenClip(cut);
    if (!d) continue;  // too little left to be a movie: refused, which is fine
    MovieDecoder::Result last{};
    const std::vector<Picture> pictures = ReadAll(*d, &last);
    // A regular end and a failure are both accepted for a cut file.
    EXPECT_NE(last, MovieDecoder::Result::kPicture);
    EXPECT_LT(pictures.size(), 30u);
    // Picture i must still be frame i, so what comes out is an unbroken beginning of the clip
    // without spoiled pictures.
    for (size_t i = 0; i < pictures.size(); ++i)
      EXPECT_EQ(NearestFrame(spec, pictures[i].pixels, nullptr), static_cast<int>(i));
    int16_t block[2048];
    while (d->ReadAudio(block, 1024) > 0) {
    }
    EXPECT_TRUE(d->AudioEnded());
  }
}

TEST(MovieDecoder, DamagedAndHostileFilesAreRefusedWithAReason) {
  ClipSpec spec;
  spec.frames = 3;
  const std::vector<uint8_t> clip = test::WriteClip(spec);
  ClipSpec sound;
  // Without a video codec the writer makes a clip of sound alone.
  sound.videoCodec.clear();
  sound.audioCodec = "mp2";
  const std::vector<uint8_t> soundOnly = test::WriteClip(sound);
  ASSERT_FALSE(soundOnly.empty());
  std::vector<uint8_t> garbage(4096);
  // A fixed pattern, so a failure repeats on the next run: i = 1 gives 7919 >> 3 = 989, stored as
  // 221.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  // FFmpeg can open HLS playlists and concat lists, and would then read the files they name. A
  // movie must not lead to other files, so both have to be refused.
  const std::string playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n";
  const std::string concat = "ffconcat version 1.0\nfile /etc/passwd\n";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"garbage", garbage},
      {"a playlist naming a local file", {playlist.begin(), playlist.end()}},
      {"a concatenation list", {concat.begin(), concat.end()}},
      {"the first 40 bytes", {clip.begin(), clip.begin() + 40}},
      {"sound without pictures", soundOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(OpenClip(c.bytes, &error));
    EXPECT_FALSE(error.empty());
  }
  // A picture larger than allowed.
  FfmpegMovieOptions small;
  // The clip's 64 * 48 = 3072 pixels exceed this limit, and the message must name the size.
  small.maxPixels = 1000;
  std::string error;
  EXPECT_FALSE(OpenClip(clip, &error, small));
  EXPECT_NE(error.find("64x48"), std::string::npos) << error;
}

}  // namespace
}  // namespace kel::platform
