// The effect channels, the strict WAV reader, the whole-file decode and the
// wave cache.
#include "audio/dsound.h"

#include <gtest/gtest.h>

#include <cstring>

#include "audio/wave_data.h"
#include "audio/wave_data_manager.h"
#include "audio_test_util.h"
#include "fixtures/hex_bytes.h"
#include "sound_fixture.h"

namespace kel {
namespace {

using test::OggSpec;
using test::WavChunk;

// Adds a recognisable source signal and a probe of the rendered output to SoundFixture. Time moves
// only through out_.Advance, in milliseconds, which renders the frames that LeftAt then reads
// back.
class DSoundTest : public test::SoundFixture {
 protected:
  // A ramp whose sample value tells the frame it came from.
  static MemoryStream Ramp(size_t frames) {
    MemoryStream m;
    for (size_t i = 0; i < frames; ++i) {
      // Wrapping at 30000 keeps the value inside int16_t, so a sample names its frame uniquely
      // only among the first 30000 frames; frame 30005 reads 5 again.
      int16_t v = static_cast<int16_t>(i % 30000);
      m.WriteLE(v);
      m.WriteLE(v);
    }
    // Writing left the position at the end; go back so that a reader starts at the first sample.
    m.Seek(0);
    return m;
  }
  // Captured sound is interleaved stereo, so the left sample of frame n is at 2n. The frame must
  // already have been rendered, as the index is not checked.
  int16_t LeftAt(size_t frame) { return out_.Captured()[2 * frame]; }
};

// A constant tone of 10000 makes the heard sample a direct reading of the gain. Volume and group
// volume are interchangeable factors on a steep curve: 128 on either gives 1729, about -15 dB, not
// half, and 1 gives 299, about -30 dB. Zero on either side is silence.
TEST_F(DSoundTest, VolumeTimesGroupSetsTheLevel) {
  MemoryStream tone;
  for (int i = 0; i < 4410; ++i) {
    int16_t v = 10000;
    tone.WriteLE(v);
    tone.WriteLE(v);
  }
  struct Case {
    int volume, group;
    int16_t heard;
  } cases[] = {{255, 255, 10000}, {128, 255, 1729}, {255, 128, 1729},
               {1, 255, 299},     {0, 255, 0},      {255, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.group);
    out_.Advance(30);
    // Taken just before Play, so at + 100 lies about 2 ms into the new sound and well inside the
    // 441 frames that the next 10 ms render.
    const size_t at = out_.FramesRendered();
    Effects().SetGroupVolume(2, c.group);
    ASSERT_TRUE(Effects().LoadPcm(4, tone, "se\\t.wav", 2, true));
    Effects().SetVolume(4, c.volume);
    Effects().Play(4, false);
    out_.Advance(10);
    EXPECT_NEAR(LeftAt(at + 100), c.heard, 1);
    // State codes as these tests show them: 0 empty, 1 loaded but stopped, 2 playing once, 3
    // looping.
    EXPECT_EQ(Effects().GetState(4), 2);
  }
}

// A second Play less than 25 ms after the first is ignored and the sound runs on; from 25 ms it
// starts again. Ten frames after the second Play the ramp reads 10 if restarted. If not, it reads
// the whole distance from the first Play: for a gap of 10 ms, 441 + 10 = 451.
TEST_F(DSoundTest, RestartGuard) {
  struct Case {
    uint32_t gapMs;
    bool restarted;
  } cases[] = {{10, false}, {24, false}, {25, true}, {30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gapMs);
    // Loading again lets the first Play of a case start at once, although the last case called
    // Play only 5 ms earlier. The expected ramp values depend on that.
    ASSERT_TRUE(Effects().LoadPcm(0, Ramp(44100), "se\\ramp.wav", 2, true));
    const size_t start = out_.FramesRendered();
    Effects().Play(0, false);
    out_.Advance(c.gapMs);
    const size_t second = out_.FramesRendered();
    Effects().Play(0, false);
    out_.Advance(5);
    const int16_t v = LeftAt(second + 10);
    EXPECT_EQ(v, c.restarted ? 10 : static_cast<int16_t>(second - start + 10));
  }
}

// The last argument of Load decides what happens when the channel already holds the named file:
// false leaves it playing (state 3), true loads it afresh and so stops it (state 1).
TEST_F(DSoundTest, LoadingTheLoadedFileDoesNotRestartIt) {
  OggSpec spec;
  spec.seconds = 2;
  WriteOgg("se\\a.ogg", spec);
  ASSERT_TRUE(Effects().Load(1, "se\\a.ogg", 2, false));
  Effects().Play(1, true);
  out_.Advance(100);
  // File names compare without regard to case.
  ASSERT_TRUE(Effects().Load(1, "SE\\A.ogg", 2, false));
  EXPECT_EQ(Effects().GetState(1), 3);
  ASSERT_TRUE(Effects().Load(1, "se\\a.ogg", 2, true));
  EXPECT_EQ(Effects().GetState(1), 1);
  // Effects play Ogg Vorbis only; a missing file leaves the channel as it was.
  WriteFile("se\\b.wav", test::MakeWav(std::vector<int16_t>(400, 5)));
  EXPECT_FALSE(Effects().Load(1, "se\\b.wav", 2, false));
  // A file that exists but cannot be played costs the channel its old sound, unlike the missing
  // file tried below, after which the old name and state 1 remain.
  EXPECT_EQ(Effects().GetState(1), 0);
  EXPECT_FALSE(Effects().LastError().empty());
  ASSERT_TRUE(Effects().Load(1, "se\\a.ogg", 2, false));
  EXPECT_FALSE(Effects().Load(1, "se\\none.ogg", 2, false));
  EXPECT_EQ(Effects().GetFileName(1), "se\\a.ogg");
  EXPECT_EQ(Effects().GetState(1), 1);
  EXPECT_EQ(Effects().Count(), 15);
}

// Saves, clears, loads and saves again. Channel 0 must come back looping and channel 3 loaded but
// stopped, while channel 6, filled through LoadPcm, is left out of the records.
TEST_F(DSoundTest, RecordsRoundTripAndAnimationSoundsAreNotSaved) {
  WriteOgg("se\\loop.ogg");
  ASSERT_TRUE(Effects().Load(0, "se\\loop.ogg", 0, false));
  Effects().SetVolume(0, 99);
  Effects().Play(0, true);
  ASSERT_TRUE(Effects().Load(3, "se\\loop.ogg", 2, false));
  ASSERT_TRUE(Effects().LoadPcm(6, Ramp(1000), "anim\\x.wav", 2, true));
  Effects().Play(6, true);
  MemoryStream saved;
  Effects().SaveToStream(saved);
  // A record is 142 bytes: 128 for the name with its length byte, volume at offset 128, state at
  // 132, group at 133, then 5 more bytes.
  EXPECT_EQ(saved.Size(), 15u * 142u);
  EXPECT_EQ(Effects().GetState(6), 0);  // stopped and emptied by the save

  Effects().ClearAll();
  saved.Seek(0);
  ASSERT_TRUE(Effects().LoadFromStream(saved));
  EXPECT_EQ(Effects().GetFileName(0), "se\\loop.ogg");
  EXPECT_EQ(Effects().GetVolume(0), 99);
  EXPECT_EQ(Effects().GetState(0), 3);
  EXPECT_EQ(Effects().GetState(3), 1);
  EXPECT_EQ(Effects().Record(3).group, 2);
  EXPECT_EQ(Effects().GetState(6), 0);
  MemoryStream again;
  Effects().SaveToStream(again);
  // Comparing the bytes also covers the saved fields that are not checked one by one above.
  EXPECT_EQ(again.Buffer(), saved.Buffer());

  // Damaged records: a name longer than its field is refused, numbers that
  // index tables are clamped.
  struct Case {
    // Offsets fall in the record of channel 0: 0 is the name's length byte, 128 the volume, 133
    // the group. n is how many bytes of value are written there.
    size_t offset;
    int32_t value;
    size_t n;
    bool ok;
    std::string name;
    int group, volume;
  } cases[] = {{0, 200, 1, false, "", 0, 255},
               {133, 999, 4, true, "se\\loop.ogg", 255, 99},
               {133, -7, 4, true, "se\\loop.ogg", 0, 99},
               {128, -50, 4, true, "se\\loop.ogg", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Each case damages a fresh copy, so the damage does not add up. The length 200 does not fit
    // the 128-byte field: loading fails and channel 0 ends empty with the default volume 255. The
    // numbers out of range still load, with 999 becoming 255 and -7 or -50 becoming 0.
    MemoryStream m(std::vector<uint8_t>(saved.Buffer()));
    std::memcpy(m.Data() + c.offset, &c.value, c.n);
    EXPECT_EQ(Effects().LoadFromStream(m), c.ok);
    EXPECT_EQ(Effects().GetFileName(0), c.name);
    EXPECT_EQ(Effects().Record(0).group, c.group);
    EXPECT_EQ(Effects().GetVolume(0), c.volume);
  }
  // 300 bytes hold two whole records (284 bytes) and 16 bytes of the third, so loading must report
  // failure.
  MemoryStream cut(std::vector<uint8_t>(saved.Buffer().begin(), saved.Buffer().begin() + 300));
  EXPECT_FALSE(Effects().LoadFromStream(cut));
  EXPECT_EQ(TSound::SavedSize(), 15u * 142u + 8u * 1189u);
}

// The saved channels of a small state: the 15 effect records, then the 8
// stream records.
TEST_F(DSoundTest, SavedChannelsAreWrittenByteForByte) {
  WriteOgg("se\\a.ogg");
  WriteOgg("bgm\\b.ogg");
  ASSERT_TRUE(Effects().Load(0, "se\\a.ogg", 0, false));
  Effects().SetVolume(0, 99);
  Effects().Play(0, true);
  ASSERT_TRUE(Effects().Load(3, "se\\a.ogg", 2, false));
  ASSERT_TRUE(Streams().Load(1, "bgm\\b.ogg", 1, false, 7));
  Streams().SetVolume(1, 200, 1500);
  MemoryStream saved;
  sound_->SaveToStream(saved);

  // The length byte, 8 characters and 119 zeros fill the 128-byte name field.
  const std::string effectName = test::HexBytes("08 73655c612e6f6767 00*119 ");  // "se\\a.ogg"
  const std::string noEffect = test::HexBytes("00*128 ff000000 00 00000000 00000000 00");
  // Numbers are little-endian: 63000000 is the volume 99, and the 03 after it the looping state.
  std::string expected = effectName + test::HexBytes("63000000 03 00000000 00000000 00");
  expected += noEffect + noEffect;
  expected += effectName + test::HexBytes("ff000000 01 02000000 00000000 00");
  for (int i = 4; i < 15; ++i) expected += noEffect;
  // name, volume, fade, threshold, seek, state, 256 bands, group, extra,
  // position, 8 unused bytes
  const std::string noStream = test::HexBytes(
      "00*128 ff000000 00000000 00000000 00000000 00 0000803f*256 00000000 00000000 00000000 "
      "00*8 ");
  expected += noStream;
  // c8000000 is the volume 200 and dc050000 the fade time 1500. State 01 is loaded but stopped,
  // 0000803f is the float 1.0 for each band, and group 1 and extra 7 come from the Load call.
  expected += test::HexBytes(
      "09 62676d5c622e6f6767 00*118 c8000000 dc050000 00000000 00000000 01 0000803f*256 "
      "01000000 07000000 00000000 00*8 ");
  for (int i = 2; i < 8; ++i) expected += noStream;
  EXPECT_EQ(std::string(saved.View()), expected);
}

// While deferral is set, Load and Play are accepted but the channels stay empty and the output
// silent. ApplyDeferred then carries them out: channel 0, looped in group 0, starts, while channel
// 1, played once in group 2, is only loaded.
TEST_F(DSoundTest, DeferredChangesNothingAudibleAndStartsOnlyMusic) {
  WriteOgg("a.ogg");
  WriteOgg("b.ogg");
  audio_.deferral.Set(true);
  EXPECT_TRUE(Effects().Load(0, "a.ogg", 0, false));
  Effects().Play(0, true);
  EXPECT_TRUE(Effects().Load(1, "b.ogg", 2, false));
  Effects().Play(1, false);
  out_.Advance(50);
  EXPECT_EQ(Effects().GetState(0), 0);
  EXPECT_EQ(Effects().GetState(1), 0);
  for (int16_t s : out_.Captured()) ASSERT_EQ(s, 0);
  audio_.deferral.Set(false);
  sound_->ApplyDeferred();
  EXPECT_EQ(Effects().GetState(0), 3);
  EXPECT_EQ(Effects().GetState(1), 1);
  EXPECT_EQ(Effects().GetFileName(1), "b.ogg");
}

// The reader wants 16-bit integer PCM, stereo at 44100 Hz, with the format before the data. Chunk
// ids may be in either case and a fact chunk may stand between them, but a LIST chunk there is
// refused.
TEST(WaveDataTest, StrictWavReader) {
  const std::vector<int16_t> pcm = {1, -2, 3, -4, 5, -6, 7, -8};
  const std::string data = test::SamplesToBytes(pcm);
  const std::string fmt = test::WavFormat(1, 2, 44100, 16);
  struct Case {
    const char* what;
    std::string file;
    bool read;
  } cases[] = {
      {"canonical", test::MakeWav(pcm), true},
      {"fact chunk", test::WavFile({{"fmt ", fmt}, {"fact", "abcd"}, {"data", data}}), true},
      {"lower-case ids", test::WavFile({{"FMT ", fmt}, {"DATA", data}}), true},
      {"longer format chunk", test::WavFile({{"fmt ", fmt + std::string(2, '\0')}, {"data", data}}),
       true},
      {"tag chunk first", test::WavFile({{"fmt ", fmt}, {"LIST", "INFOtags"}, {"data", data}}),
       false},
      {"22050 Hz", test::MakeWav(pcm, 22050), false},
      {"mono", test::MakeWav(pcm, 44100, 1), false},
      {"8-bit", test::WavFile({{"fmt ", test::WavFormat(1, 2, 44100, 8)}, {"data", data}}), false},
      {"float", test::WavFile({{"fmt ", test::WavFormat(3, 2, 44100, 16)}, {"data", data}}), false},
      {"data before format", test::WavFile({{"data", data}, {"fmt ", fmt}}), false},
      {"data cut short", test::WavFile({{"fmt ", fmt}, {"data", data, 1000}}), false},
      {"format cut short", test::WavFile({{"fmt ", fmt.substr(0, 10)}}), false},
      {"no data", test::WavFile({{"fmt ", fmt}}), false},
      {"not RIFF", "RIFX" + test::MakeWav(pcm).substr(4), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream in{std::string_view(c.file)};
    // Starting away from 0 shows that the reader parses from the beginning of the stream wherever
    // the position is, and puts the position back whether it accepts or refuses.
    in.Seek(3);
    auto out = ReadRiffWave(in);
    EXPECT_EQ(out.has_value(), c.read);
    if (out && c.read) {
      EXPECT_EQ(test::Samples(*out), pcm);
    }
    EXPECT_EQ(in.Position(), 3u);
  }
}

TEST(WaveDataTest, WholeFileDecodeSizes) {
  struct Case {
    int rate, channels;
    double seconds;
    size_t bytes;
  } cases[] = {
      {44100, 2, 250 / 44100.0, 0x8000},  // 1000 bytes of sound in a 0x8000-byte buffer
      {44100, 2, 1.0, 177152},            // 176400 rounded up to a multiple of 1024
      {22050, 1, 1.0, 177152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    OggSpec spec;
    spec.rate = c.rate;
    spec.channels = c.channels;
    spec.seconds = c.seconds;
    std::string error;
    auto pcm = DecodeOggToPcm(MemoryStream(std::string_view(test::MakeOgg(spec))), &error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->Size(), c.bytes);
    std::vector<int16_t> s = test::Samples(*pcm);
    // Counted at the output rate, not the file's: one second of 22050 Hz mono also becomes 44100
    // stereo frames. Whatever follows them in the buffer must be zero padding.
    const size_t soundFrames = static_cast<size_t>(std::lround(c.seconds * 44100));
    for (size_t i = soundFrames * 2; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  }
  std::string error;
  EXPECT_FALSE(DecodeOggToPcm(MemoryStream(std::string_view("OggS....")), &error));
  EXPECT_EQ(error, test::Sj("ファイルの読み込みに失敗"));
}

TEST(WaveDataTest, CacheLoadsByExtensionAndKeepsThePosition) {
  TWaveDataManager cache(1 << 20);
  const std::vector<int16_t> pcm(64, 9);
  const std::string wav = test::MakeWav(pcm);
  // The sound sits inside a larger stream, after 5 bytes of something else.
  MemoryStream in(std::string_view("12345" + wav + "tail"));
  in.Seek(5);
  MemoryStream* got = cache.Acquire(&in, static_cast<int32_t>(wav.size()), "SE\\Hit.WAV");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(test::Samples(*got), pcm);
  in.Seek(5);
  // The name differs only in case, so the same buffer comes back with a second reference; that is
  // why two Release calls follow.
  EXPECT_EQ(cache.Acquire(&in, static_cast<int32_t>(wav.size()), "se\\hit.wav"), got);
  EXPECT_EQ(cache.Find("se\\hit.wav")->references, 2);
  cache.Release(got);
  cache.Release(got);
  in.Seek(5);
  // The extension picks the reader: the same bytes named .mp3 yield null, and the stream stays
  // where it was.
  EXPECT_EQ(cache.Acquire(&in, static_cast<int32_t>(wav.size()), "se\\hit.mp3"), nullptr);
  EXPECT_EQ(in.Position(), 5u);
  MemoryStream ogg{std::string_view(test::MakeOgg(OggSpec{}))};
  // With size 0 the whole stream is still decoded, to the size WholeFileDecodeSizes expects for
  // one second.
  MemoryStream* decoded = cache.Acquire(&ogg, 0, "bgm.ogg");
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->Size(), 177152u);
  cache.Release(decoded);
  MemoryStream broken{std::string_view("RIFF")};
  EXPECT_EQ(cache.Acquire(&broken, 0, "x.wav"), nullptr);
}

}  // namespace
}  // namespace kel
