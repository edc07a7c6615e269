// The movie player over a clip made at test time: its saved record (the
// game's own name for the movie, older absolute paths found by their name,
// resuming at the saved time), its sound on the mixer at the movie volume
// and the pictures keeping pace with what is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/movie_sound.h"
#include "audio/sound_device.h"
#include "fixtures/hex_bytes.h"
#include "fixtures/movie_writer.h"
#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "platform/headless/headless_audio.h"
#include "platform/movie/ffmpeg_movie.h"
#include "shell/kel_direct_show.h"
#include "storage/game_files.h"

namespace kel {
namespace {

using test::ClipSpec;

// A game folder with GameData/movie/clip.mkv, the player over it on a
// headless sound device.
struct MovieRig {
  explicit MovieRig(const ClipSpec& clip = {}) : spec(clip) {
    std::string error;
    EXPECT_TRUE(test::WriteClipFile(game.Write("GameData/movie/clip.mkv", ""), spec, &error))
        << error;
    files.SetEngineFolder(game.path());
    out.SetCapture(true);
    EXPECT_TRUE(device.Start(nullptr));
  }

  // Moves time on: the sound device first, then the player, as a tick does.
  void Tick(int ms) {
    out.Advance(static_cast<uint32_t>(ms));
    kel.Advance(ms);
  }
  // The clip's frame the player shows, -1 for none near it.
  int ShownFrame() const {
    const TARGB8888* p = player.Picture();
    if (!p) return -1;
    int best = -1;
    double bestDiff = 6.0;
    for (int i = 0; i < spec.frames; ++i) {
      const std::vector<uint32_t> want = test::FramePixels(spec, i);
      const double d = test::MeanAbsDiff(want.data(), p->Pixels(), want.size());
      if (d < bestDiff) best = i, bestDiff = d;
    }
    return best;
  }

  ClipSpec spec;
  test::TempDir game;
  platform::DiskFileSystem disk;
  GameFiles files{disk};
  platform::HeadlessAudioOut out;
  SoundDevice device{out};
  TMovieSound sound{device};
  bool off = false;
  int volume = 255;
  std::vector<std::string> log;
  TDirectShowPlayer player{[] { return platform::MakeFfmpegMovieDecoder({.threads = 1}); }, disk,
                           &sound, [this] { return out.NowMs(); }};
  TKelDirectShowPlayer kel{player, files, [this] { return off; }, [this] { return volume; },
                           [this](const std::string& line) { log.push_back(line); }};
};

std::string Saved(TKelDirectShowPlayer& p) {
  MemoryStream s;
  RecordWriter w(s);
  p.SaveState(w);
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Size());
}

bool Load(TKelDirectShowPlayer& p, const std::string& bytes) {
  MemoryStream s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  RecordReader r(s);
  return p.LoadState(r) && s.Remaining() == 0;
}

TEST(MoviePlayer, SavedRecordHoldsTheGamesNameAndResumesAtTheSavedTime) {
  ClipSpec spec;
  spec.frames = 50;
  MovieRig a(spec);
  ASSERT_TRUE(a.kel.Locate("clip.mkv"));
  a.kel.SetRect(10, 20, 0, 0);
  a.kel.Play();
  ASSERT_TRUE(a.kel.IsPlaying());
  for (int i = 0; i < 30; ++i) a.Tick(40);  // 1.2 s in: picture 30
  EXPECT_EQ(a.ShownFrame(), 30);
  const std::string bytes = Saved(a.kel);
  // left, top, width, height; the name in one length byte and 127; the
  // position in 100 ns; the state (playing).
  EXPECT_EQ(bytes, test::HexBytes("0a000000 14000000 00000000 00000000"
                                  "0e 6d6f7669655c636c69702e6d6b76 00*113 "
                                  "001bb70000000000 02000000"));

  // Loaded into another engine the movie plays on from there.
  MovieRig b(spec);
  ASSERT_TRUE(Load(b.kel, bytes));
  EXPECT_TRUE(b.kel.IsPlaying());
  EXPECT_GE(b.player.Position(), 12000000);
  EXPECT_EQ(b.ShownFrame(), 30);
  EXPECT_EQ(b.player.Left(), 10);
  EXPECT_EQ(b.player.Top(), 20);
  b.Tick(40);
  EXPECT_EQ(b.ShownFrame(), 31);

  // Stopped or ended: the record says so and a load shows nothing.
  a.kel.Stop();
  const std::string stopped = Saved(a.kel);
  EXPECT_EQ(stopped.substr(144), test::HexBytes("00*8 00000000"));
  MovieRig c(spec);
  ASSERT_TRUE(Load(c.kel, stopped));
  EXPECT_FALSE(c.kel.IsPlaying());
  EXPECT_EQ(c.player.Picture(), nullptr);
}

// A record without a movie, loaded over a player that had one, or a reset:
// nothing of the movie before is kept (its name would come back in the next
// save, and a failed load would not give back the game as it was).
TEST(MoviePlayer, ARecordWithoutAMovieLeavesNoneOfTheOneBefore) {
  ClipSpec spec;
  MovieRig a(spec);
  const std::string none(156, '\0');
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "loaded");
    ASSERT_TRUE(a.kel.Locate("clip.mkv"));
    a.kel.SetRect(10, 20, 30, 40);
    a.kel.Play();
    ASSERT_TRUE(a.kel.IsPlaying());
    if (reset) {
      a.kel.Reset();
    } else {
      ASSERT_TRUE(Load(a.kel, none));
    }
    EXPECT_FALSE(a.kel.IsPlaying());
    EXPECT_EQ(Saved(a.kel), none);
    EXPECT_TRUE(a.kel.DiskPath().empty());
  }
}

TEST(MoviePlayer, RecordPathsOfEveryFormFindTheMovieByItsName) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"movie\\op.mpg", "op.mpg"},
      {"MOVIE\\sub\\op.mpg", "sub\\op.mpg"},
      {"op.mpg", "op.mpg"},
      {"C:\\Game\\GameData\\movie\\op.mpg", "op.mpg"},
      {"C:\\Game\\GameData\\Movie\\sub\\op.mpg", "sub\\op.mpg"},
      {"D:\\op.mpg", "op.mpg"},
      {"\\\\server\\share\\op.mpg", "op.mpg"},
      {"c:/game/movie/op.mpg", "op.mpg"},
      // A 0x5C that is the second byte of a character is no separator.
      {"C:\\x\\\x83\\.mpg", "\x83\\.mpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(MovieNameOfRecordPath(c.path), c.name) << c.path;

  // An older record with the full path of the machine that saved it plays
  // the game's movie of that name, and is saved with the game's name.
  ClipSpec spec;
  spec.frames = 50;
  MovieRig rig(spec);
  std::string record = test::HexBytes("01000000 00*12 ");  // at (1, 0), its own size
  const std::string old = "C:\\Program Files\\Game\\GameData\\movie\\clip.mkv";
  record += static_cast<char>(old.size()) + old + std::string(127 - old.size(), '\0');
  record += test::HexBytes("0024f40000000000 02000000");  // 1.6 s, playing
  ASSERT_TRUE(Load(rig.kel, record));
  EXPECT_TRUE(rig.kel.IsPlaying());
  EXPECT_EQ(rig.ShownFrame(), 40);
  EXPECT_EQ(rig.kel.Record().path, "movie\\clip.mkv");
  EXPECT_EQ(Saved(rig.kel).substr(16, 15), "\x0emovie\\clip.mkv");
}

// The data folder's movie wins over the medium's of the same name; a movie
// only on the medium is found there.
TEST(MoviePlayer, TheDataFolderComesBeforeTheMedium) {
  MovieRig rig;
  test::TempDir medium;
  ClipSpec red = rig.spec;
  red.paint = [](int, uint32_t* p, int w, int h) { std::fill(p, p + size_t(w) * h, 0xFFFF0000u); };
  std::string error;
  for (const char* name : {"movie/clip.mkv", "movie/only.mkv"})
    ASSERT_TRUE(test::WriteClipFile(medium.Write(name, ""), red, &error)) << error;
  rig.files.SetMediaFolders({medium.path()});
  auto redShown = [&] {
    const TARGB8888* p = rig.player.Picture();
    if (!p) return false;
    const uint32_t c = p->Pixels()[p->Width() * (p->Height() / 2) + p->Width() / 2];
    return (c >> 16 & 255) > 200 && (c >> 8 & 255) < 60 && (c & 255) < 60;
  };

  rig.kel.SetRect(1, 1, 0, 0);  // at its own size
  ASSERT_TRUE(rig.kel.Locate("clip.mkv"));
  rig.kel.Play();
  EXPECT_EQ(rig.ShownFrame(), 0);
  EXPECT_FALSE(redShown());

  ASSERT_TRUE(rig.kel.Locate("only.mkv"));
  rig.kel.Play();
  EXPECT_TRUE(redShown());
  EXPECT_EQ(rig.kel.Record().path, "movie\\only.mkv");
}

TEST(MoviePlayer, NamesOutsideTheMovieFolderFindNothing) {
  MovieRig rig;
  rig.game.Write("secret.mkv", rig.game.Read("GameData/movie/clip.mkv"));
  for (const char* name : {"..\\..\\secret.mkv", "../../secret.mkv", "..\\clip.mkv", "", "C:\\clip.mkv"})
    EXPECT_FALSE(rig.kel.Locate(name)) << name;
  EXPECT_TRUE(rig.kel.Locate("/clip.mkv"));  // a leading separator is dropped
}

TEST(MoviePlayer, SwitchedOffNothingPlays) {
  MovieRig rig;
  rig.off = true;
  ASSERT_TRUE(rig.kel.Locate("clip.mkv"));
  rig.kel.Play();
  EXPECT_FALSE(rig.kel.IsPlaying());
  EXPECT_EQ(rig.player.Picture(), nullptr);
  EXPECT_TRUE(rig.kel.SwitchedOff());
}

TEST(MoviePlayer, TheSoundPlaysAtTheMovieVolumeAndLeadsThePictures) {
  EXPECT_EQ(MovieVolumeToHundredthsDb(255), 0);
  EXPECT_EQ(MovieVolumeToHundredthsDb(128), -2032);
  EXPECT_EQ(MovieVolumeToHundredthsDb(0), -4080);
  ClipSpec spec;
  spec.frames = 50;
  spec.audioCodec = "pcm_s16le";
  spec.toneAmplitude = 20000;
  for (int volume : {255, 128}) {
    SCOPED_TRACE(volume);
    MovieRig rig(spec);
    rig.volume = volume;
    ASSERT_TRUE(rig.kel.Locate("clip.mkv"));
    rig.kel.SetRect(1, 1, 0, 0);  // at its own size
    rig.kel.Play();
    const size_t before = rig.out.Captured().size();
    for (int i = 0; i < 12; ++i) {
      // The sound device runs ahead of the ticks (80 ms heard in a 40 ms
      // tick): the picture is the one of what has been heard.
      rig.out.Advance(80);
      rig.kel.Advance(40);
      EXPECT_EQ(rig.ShownFrame(), 2 * (i + 1));
    }
    int peak = 0;
    const auto played = rig.out.Captured().subspan(before);
    for (int16_t s : played) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const double gain = std::pow(10.0, MovieVolumeToHundredthsDb(volume) / 2000.0);
    EXPECT_NEAR(peak, 20000 * gain, 20000 * gain * 0.02 + 2);
  }
}

TEST(MoviePlayer, TheMovieEndsAfterItsLastPictureAndItsSound) {
  ClipSpec spec;
  spec.frames = 10;
  spec.audioCodec = "pcm_s16le";
  MovieRig rig(spec);
  ASSERT_TRUE(rig.kel.Locate("clip.mkv"));
  rig.kel.Play();
  int ticks = 0;
  while (rig.kel.IsPlaying() && ticks < 100) {
    rig.Tick(20);
    ++ticks;
  }
  // 400 ms of pictures and of sound.
  EXPECT_NEAR(ticks * 20, 400, 40);
  EXPECT_EQ(rig.player.State(), 0);
  EXPECT_TRUE(rig.player.AtEnd());
}

}  // namespace
}  // namespace kel
