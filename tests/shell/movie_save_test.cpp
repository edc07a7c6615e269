// A game saved while its movie plays, loaded in another run: the movie goes
// on from the saved time (at or after it), the script still waiting for it,
// and once it ends the script goes on.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/game_run.h"
#include "fixtures/movie_writer.h"
#include "platform/movie/ffmpeg_movie.h"
#include "script/interpreter.h"
#include "shell/direct_show_player.h"
#include "shell/headless_run.h"

namespace kel {
namespace {

constexpr int kTickMs = 40;

struct GameRun {
  HeadlessMachine m;
  std::ostringstream err;
  std::unique_ptr<GameSession> session;
  int64_t tick = 0;

  explicit GameRun(const test::TempDir& game) {
    RunOptions o;
    o.gameDir = game.path();
    o.headless = true;
    o.looseScripts = true;
    o.tickMs = kTickMs;
    SessionPlatform platform = m.Platform();
    platform.movieDecoder = [] { return platform::MakeFfmpegMovieDecoder(); };
    session = std::make_unique<GameSession>(o, platform, err);
    EXPECT_TRUE(session->Start()) << err.str();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      m.BeginTick(++tick, kTickMs);
      session->HandleEvents();
      session->Tick();
    }
  }
  // The clip's frame on the screen at (100, 50), -1 for none near.
  int Shown(const test::ClipSpec& spec) const {
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    if (!m.display.CopyFrame(screen, w, h)) return -1;
    int best = -1;
    double bestDiff = 6.0;
    for (int i = 0; i < spec.frames; ++i) {
      const std::vector<uint32_t> want = test::FramePixels(spec, i);
      std::vector<uint32_t> cut;
      for (int y = 0; y < spec.height; ++y)
        cut.insert(cut.end(), screen.begin() + (50 + y) * w + 100,
                   screen.begin() + (50 + y) * w + 100 + spec.width);
      const double d = test::MeanAbsDiff(want.data(), cut.data(), want.size());
      if (d < bestDiff) best = i, bestDiff = d;
    }
    return best;
  }
};

TEST(MovieSave, ASaveDuringAMovieResumesItAtTheSavedTime) {
  test::TempDir game;
  test::ClipSpec spec;
  spec.frames = 75;  // three seconds
  spec.audioCodec = "mp2";
  std::string error;
  const std::vector<uint8_t> clip = test::WriteClip(spec, &error);
  ASSERT_FALSE(clip.empty()) << error;
  game.Write("GameData/movie/clip.mkv", std::string(clip.begin(), clip.end()));
  test::WriteStartupScript(game,
                           "@@TOP\n\\gvar,int,done\n\\scp,show\n\\ss,100,50,100,50\n"
                           "\\l,\"clip.mkv\"\n\\p\n\\cal,done=1\n");

  GameRun first(game);
  first.Ticks(40);
  ASSERT_EQ(first.session->script().WaitState, kWaitMovie);
  const int64_t saved = first.session->movie().Position();
  const int savedFrame = first.Shown(spec);
  ASSERT_GT(savedFrame, 10);
  ASSERT_TRUE(first.session->script().SaveGame("SaveData1.svd", true));

  // Another run, loaded at its start: the movie at (or just after) the
  // saved picture, the script waiting for it.
  GameRun second(game);
  second.Ticks(1);
  std::string why;
  ASSERT_TRUE(second.session->script().LoadGame("SaveData1.svd", &why)) << why;
  second.Ticks(1);
  EXPECT_EQ(second.session->script().WaitState, kWaitMovie);
  EXPECT_GE(second.session->movie().Position(), saved);
  EXPECT_LE(second.session->movie().Position(), saved + 2 * kTickMs * 10000);
  const int resumed = second.Shown(spec);
  EXPECT_GE(resumed, savedFrame);
  EXPECT_LE(resumed, savedFrame + 2);
  // It plays on to its end; then the script goes on.
  second.Ticks(10);
  EXPECT_GT(second.Shown(spec), resumed);
  second.Ticks(60);
  EXPECT_EQ(second.session->script().WaitState, kWaitNone);
  EXPECT_EQ(second.session->movie().State(), 0);
}

}  // namespace
}  // namespace kel
