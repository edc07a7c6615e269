// The stream channels: loading, playing, volumes, save records, deferred mode.
#include "audio/ssound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_test_util.h"
#include "sound_fixture.h"

namespace kel {
namespace {

using test::OggSpec;

// The fixture's stream buffer is 0x20000 bytes, about 743 ms of 16-bit stereo at 44100 Hz, so
// advancing the clock by 1000 ms goes right round it and refills both halves.
class SSoundTest : public test::SoundFixture {};

TEST_F(SSoundTest, FailedLoadsClearTheChannelAndKeepTheName) {
  WriteOgg("bgm\\a.ogg");
  WriteFile("bgm\\bad.ogg", "this is not an ogg file at all");
  struct Case {
    const char* name;
  } cases[] = {{"bgm\\missing.ogg"}, {"bgm\\bad.ogg"}, {"..\\outside.ogg"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good file is loaded and played first, so each failure has something to clear: the state
    // must fall from 3 to 0 and the length to 0, while the name becomes the one asked for.
    ASSERT_TRUE(Streams().Load(2, "bgm\\a.ogg", 0, false, 0));
    Streams().Play(2, true);
    EXPECT_FALSE(Streams().Load(2, c.name, 0, false, 0));
    EXPECT_FALSE(Streams().LastError().empty());
    // Asking again for the name the channel kept is no success either.
    EXPECT_FALSE(Streams().Load(2, c.name, 0, false, 0));
    EXPECT_EQ(Streams().GetState(2), 0);
    EXPECT_EQ(Streams().GetFileName(2), c.name);
    EXPECT_EQ(Streams().GetLength(2), 0.0);
  }
  // Bad indexes are ignored.
  EXPECT_FALSE(Streams().Load(8, "bgm\\a.ogg", 0, false, 0));
  EXPECT_EQ(Streams().GetVolume(-1), 255);
  EXPECT_EQ(Streams().GetFileName(99), "");
}

TEST_F(SSoundTest, TheDeviceMayRestOnlyWhileNoTrackPlaysAndWhatWasMixedIsHeard) {
  WriteOgg("a.ogg");
  EXPECT_TRUE(device_->Silent());
  ASSERT_TRUE(Streams().Load(1, "a.ogg", 0, false, 0));
  EXPECT_TRUE(device_->Silent());
  Streams().Play(1, true);
  EXPECT_FALSE(device_->Silent());
  out_.Advance(1000);
  Streams().Stop(1);
  EXPECT_FALSE(device_->Silent());  // the halves mixed before the stop are still to be heard
  out_.Advance(1000);               // both halves refilled with silence
  EXPECT_TRUE(device_->Silent());
  Streams().Enable(false);
  Streams().Play(1, false);
  EXPECT_TRUE(device_->Silent());  // a disabled stream gives only silence
}

TEST_F(SSoundTest, LoadingTheSameFileAgainDoesNothingUnlessForced) {
  OggSpec spec;
  spec.seconds = 4;
  WriteOgg("BGM\\Song.ogg", spec);
  // The file was written as BGM\Song.ogg, so the lookup ignores case and takes either slash; the
  // name kept has backslashes. The 7 is stored in the record as extra.
  ASSERT_TRUE(Streams().Load(0, "bgm/song.ogg", 0, false, 7));
  EXPECT_EQ(Streams().GetFileName(0), "bgm\\song.ogg");
  Streams().Seek(0, 2000);
  // The decoder still stands at 2 s and extra is still 7 although 0 was passed here. The forced
  // load below starts the file over.
  ASSERT_TRUE(Streams().Load(0, "bgm\\song.ogg", 0, false, 0));
  EXPECT_NEAR(Streams().Decoder(0)->Tell(), 2.0, 1e-3);
  EXPECT_EQ(Streams().Record(0).extra, 7);
  ASSERT_TRUE(Streams().Load(0, "bgm\\song.ogg", 0, true, 0));
  EXPECT_DOUBLE_EQ(Streams().Decoder(0)->Tell(), 0.0);
}

// States are 0 for an empty channel, 1 for loaded but stopped, 2 for playing once and 3 for
// looping.
TEST_F(SSoundTest, StatesVolumesAndFades) {
  WriteOgg("a.ogg");
  ASSERT_TRUE(Streams().Load(1, "a.ogg", 0, false, 0));
  struct Step {
    int play;  // 0 stop, 1 once, 2 loop
    int state;
  } steps[] = {{1, 2}, {2, 3}, {0, 1}};
  for (const Step& s : steps) {
    if (s.play == 0)
      Streams().Stop(1);
    else
      Streams().Play(1, s.play == 2);
    EXPECT_EQ(Streams().GetState(1), s.state);
  }
  Streams().Play(1, true);
  Streams().SetVolume(1, 100, 3000);
  out_.Advance(500);
  EXPECT_EQ(Streams().GetVolume(1), 100);  // the fade's target, not its level
  // The decoder's level uses a scale where 255 is 1, so the target is 100/255 there. At 500 of
  // 3000 ms the fade must still be above it.
  EXPECT_GT(Streams().Decoder(1)->CurrentVolume(), 100 / 255.0);
  EXPECT_EQ(Streams().Record(1).fadeMs, 3000);
}

TEST_F(SSoundTest, RecordSizesAndRoundTrip) {
  OggSpec spec;
  spec.seconds = 35;
  spec.channels = 1;
  spec.rate = 22050;
  spec.quality = 0.0f;
  WriteOgg("bgm\\long.ogg", spec);
  WriteOgg("voice\\v.ogg");
  ASSERT_TRUE(Streams().Load(0, "bgm\\long.ogg", 0, false, 0));
  Streams().Seek(0, 30500);
  Streams().SetVolume(0, 200, 0);
  const int curve[4] = {255, 255, 128, 0};
  Streams().SetEqualizer(0, curve, 4, 0);
  Streams().Play(0, true);
  ASSERT_TRUE(Streams().Load(5, "voice\\v.ogg", 1, false, 3));
  Streams().SetGroup(5, 1);

  MemoryStream saved;
  Streams().SaveToStream(saved);
  // Records have a fixed size of 1189 bytes and the six empty channels are written too, which
  // makes 9512 bytes.
  EXPECT_EQ(saved.Size(), 8u * 1189u);
  StreamRecord before0 = Streams().Record(0);
  StreamRecord before5 = Streams().Record(5);

  Streams().ClearAll();
  saved.Seek(0);
  ASSERT_TRUE(Streams().LoadFromStream(saved));
  // The music resumes where it was, fading in from silence over 2 s.
  EXPECT_EQ(Streams().GetFileName(0), "bgm\\long.ogg");
  EXPECT_EQ(Streams().GetState(0), 3);
  EXPECT_NEAR(Streams().Decoder(0)->Tell(), 30.5, 1e-3);
  // The level starts at 0 while GetVolume already gives the target, 200: the restore sets up its
  // own fade of 2000 ms in place of the immediate change saved.
  EXPECT_DOUBLE_EQ(Streams().Decoder(0)->CurrentVolume(), 0.0);
  EXPECT_EQ(Streams().GetVolume(0), 200);
  StreamRecord after0 = Streams().Record(0);
  EXPECT_EQ(after0.fadeMs, 2000);
  EXPECT_EQ(after0.bands, before0.bands);
  EXPECT_EQ(after0.group, 0);
  // A loaded but stopped channel comes back loaded and stopped, group kept.
  EXPECT_EQ(Streams().GetState(5), 1);
  EXPECT_EQ(Streams().Record(5).group, 1);
  EXPECT_EQ(Streams().Record(5).name, before5.name);
  // Fields that are not restored compare equal once saved again.
  MemoryStream again;
  Streams().SaveToStream(again);
  ASSERT_EQ(again.Size(), saved.Size());
  StreamRecord r;
  again.Seek(0);
  RecordReader io(again);
  Sync(io, r);
  ASSERT_TRUE(io.Ok());
  EXPECT_EQ(r.name, before0.name);
  EXPECT_EQ(r.volume, 200);
  EXPECT_EQ(r.state, 3);
  EXPECT_EQ(r.seekMs, 30500);
  EXPECT_NEAR(r.position, 30.5f, 1e-3f);
}

// Patches one field of a saved channel 0 record.
MemoryStream Patched(const MemoryStream& saved, size_t offset, const void* bytes, size_t n) {
  // Works on a copy, so the saved bytes stay whole for the next case. memcpy copes with fields at
  // odd offsets, such as 145 for the first band.
  MemoryStream m(std::vector<uint8_t>(saved.Buffer()));
  std::memcpy(m.Data() + offset, bytes, n);
  return m;
}

// A name length that does not fit refuses the load and leaves the channel empty. Other bad fields
// are brought into range and the load succeeds: group 300 becomes 255, volume 100000 becomes 510,
// and the unknown state 9 becomes stopped.
TEST_F(SSoundTest, DamagedRecordsAreClampedOrRefused) {
  WriteOgg("a.ogg");
  ASSERT_TRUE(Streams().Load(0, "a.ogg", 0, false, 0));
  Streams().Play(0, false);
  MemoryStream saved;
  Streams().SaveToStream(saved);
  // NaN fails every ordered comparison, so a plain range check may let it through. Here a NaN
  // position becomes 0 and a NaN band 1, while 1e30 is cut to 4.
  const float nan = std::nanf(""), inf = INFINITY, big = 1e30f;
  const int32_t group300 = 300, groupNeg = -5, vol = 100000;
  const uint8_t state9 = 9, len200 = 200;
  struct Case {
    const char* what;
    size_t offset;
    const void* bytes;
    size_t n;
    bool ok;
    int state, group, volume;
    float position, band0;
  } cases[] = {
      {"name length", 0, &len200, 1, false, 0, 0, 255, 0, 1},
      {"group 300", 1169, &group300, 4, true, 2, 255, 255, 0, 1},
      {"group -5", 1169, &groupNeg, 4, true, 2, 0, 255, 0, 1},
      {"volume", 128, &vol, 4, true, 2, 0, 510, 0, 1},
      {"state", 144, &state9, 1, true, 1, 0, 255, 0, 1},
      {"NaN position", 1177, &nan, 4, true, 2, 0, 255, 0, 1},
      {"infinite position", 1177, &inf, 4, true, 2, 0, 255, 0, 1},
      {"NaN band", 145, &nan, 4, true, 2, 0, 255, 0, 1},
      {"huge band", 145, &big, 4, true, 2, 0, 255, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream m = Patched(saved, c.offset, c.bytes, c.n);
    EXPECT_EQ(Streams().LoadFromStream(m), c.ok);
    EXPECT_EQ(Streams().GetState(0), c.state);
    StreamRecord r = Streams().Record(0);
    EXPECT_EQ(r.group, c.group);
    EXPECT_EQ(Streams().GetVolume(0), c.volume);
    EXPECT_NEAR(r.position, c.position, 1e-3f);
    EXPECT_FLOAT_EQ(r.bands[0], c.band0);
    out_.Advance(20);  // the mixer plays whatever was restored
  }
  // 2000 bytes hold one whole record of 1189 and 811 bytes of the second, so the load must fail
  // although channel 0 is complete.
  MemoryStream shortStream(
      std::vector<uint8_t>(saved.Buffer().begin(), saved.Buffer().begin() + 2000));
  EXPECT_FALSE(Streams().LoadFromStream(shortStream));
}

// The length is held between 0x4000 and 0x200000 and rounded down so that both halves hold whole
// 4-byte frames: 0x4006 would make halves of 0x2003 bytes. The last case needs 64-bit arithmetic,
// as 1 << 40 cut to 32 bits is 0.
TEST_F(SSoundTest, StreamBufferLength) {
  struct Case {
    int64_t configured;
    size_t used;
  } cases[] = {{0x1000, 0x4000}, {0x20000, 0x20000}, {0x30000, 0x30000},          {0x4001, 0x4000},
               {0x4006, 0x4000}, {-1, 0x4000},       {int64_t{1} << 40, 0x200000}};
  for (const Case& c : cases) EXPECT_EQ(StreamBufferLength(c.configured), c.used) << c.configured;
}

TEST_F(SSoundTest, DeferredModeChangesOnlyWhatWasAskedAndStartsOnlyMusic) {
  for (const char* n : {"a.ogg", "b.ogg", "c.ogg", "d.ogg"}) WriteOgg(n);
  ASSERT_TRUE(Streams().Load(0, "a.ogg", 0, false, 0));
  Streams().Play(0, true);
  ASSERT_TRUE(Streams().Load(2, "d.ogg", 0, false, 0));
  Streams().Play(2, true);
  Streams().Seek(2, 500);

  // While this flag in the shared audio context is set, Load reports success and Play returns, but
  // the requests are just noted; the channels stay as they were.
  audio_.deferral.Set(true);
  EXPECT_TRUE(Streams().Load(0, "b.ogg", 0, false, 0));
  Streams().Play(0, true);
  EXPECT_TRUE(Streams().Load(1, "c.ogg", 1, false, 0));
  Streams().Play(1, false);
  Streams().SetVolume(1, 80, 0);
  // Nothing audible changed.
  EXPECT_EQ(Streams().GetFileName(0), "a.ogg");
  EXPECT_EQ(Streams().GetState(0), 3);
  EXPECT_EQ(Streams().GetState(1), 0);
  // The flag is cleared before the noted requests are applied. Channel 0 then changes file and
  // loops; channel 1 is in group 1, not the music group 0, so it is loaded without being started.
  audio_.deferral.Set(false);
  Streams().ApplyDeferred();

  EXPECT_EQ(Streams().GetFileName(0), "b.ogg");
  EXPECT_EQ(Streams().GetState(0), 3);  // music: started
  EXPECT_EQ(Streams().GetFileName(1), "c.ogg");
  EXPECT_EQ(Streams().GetState(1), 1);  // a voice: loaded, not started
  EXPECT_EQ(Streams().GetVolume(1), 80);
  // A channel not asked anything goes on as it was.
  EXPECT_EQ(Streams().GetFileName(2), "d.ogg");
  EXPECT_EQ(Streams().GetState(2), 3);
  EXPECT_NEAR(Streams().Decoder(2)->Tell(), 0.5, 1e-3);
  // A second apply changes nothing more.
  Streams().Stop(0);
  // Were the request to play still noted, this call would start channel 0 again; that it stays
  // stopped shows the request was used up.
  Streams().ApplyDeferred();
  EXPECT_EQ(Streams().GetState(0), 1);
}

// A group volume is volume x multiplier / 256, held to 0..255: 200 x 128 / 256 = 100, and 255 x
// 512 / 256 = 510 becomes 255. INT32_MAX squared is close to 2^62, so the product needs 64 bits.
TEST_F(SSoundTest, GroupVolumesScaleAndClamp) {
  struct Case {
    int64_t volume, multiplier;
    int group;
  } cases[] = {{200, 128, 100}, {200, 256, 200}, {255, 512, 255},
               {255, -1, 0},    {-10, 256, 0},   {INT32_MAX, INT32_MAX, 255},
               {0, 256, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ScaledGroupVolume(c.volume, c.multiplier), c.group)
        << c.volume << " x " << c.multiplier;
  VolumeSettings s;
  s.se = 200;
  s.mulSe = 128;
  s.bgm = 300;
  s.mulBgm = 512;
  // One call sets the group volumes of streams and effects alike. Group 0 gets 300 x 512 / 256 =
  // 600, cut to 255.
  sound_->ApplyVolumeSettings(s);
  EXPECT_EQ(Streams().GroupVolume(2), 100);
  EXPECT_EQ(Effects().GroupVolume(2), 100);
  EXPECT_EQ(Streams().GroupVolume(0), 255);
  EXPECT_EQ(Streams().GroupVolume(1), 255);
  EXPECT_EQ(Streams().GroupVolume(3), 255);
  // A group out of range is clamped before it indexes the table.
  WriteOgg("a.ogg");
  ASSERT_TRUE(Streams().Load(0, "a.ogg", 1000, false, 0));
  EXPECT_EQ(Streams().GetGroup(0), 255);
  Streams().SetGroup(0, -4);
  EXPECT_EQ(Streams().GetGroup(0), 0);
  Streams().SetGroupVolume(0, 64);
  Streams().Play(0, false);
  EXPECT_EQ(Streams().Decoder(0)->GroupGain(), 64);
}

TEST_F(SSoundTest, SwapExchangesChannels) {
  WriteOgg("a.ogg");
  WriteOgg("b.ogg");
  ASSERT_TRUE(Streams().Load(0, "a.ogg", 0, false, 0));
  ASSERT_TRUE(Streams().Load(7, "b.ogg", 0, false, 0));
  Streams().Play(7, true);
  // Taken before the swap to show that the decoder object itself moves to slot 0, instead of the
  // file being opened again.
  TOggData* d7 = Streams().Decoder(7);
  Streams().Swap(0, 7);
  EXPECT_EQ(Streams().GetFileName(0), "b.ogg");
  EXPECT_EQ(Streams().GetFileName(7), "a.ogg");
  EXPECT_EQ(Streams().GetState(0), 3);
  EXPECT_EQ(Streams().Decoder(0), d7);
  out_.Advance(1000);
  EXPECT_GT(Streams().Decoder(0)->Tell(), 0.0);  // still mixed from its new slot
}

}  // namespace
}  // namespace kel
