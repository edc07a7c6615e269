// Movies in headless runs: a clip made at test time plays to its end through
// the show object, each dumped frame showing the clip's picture of that time
// in its rectangle; the "MovieDecoder" switch; a file that cannot be decoded
// is skipped with a logged line while the script goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/game_run.h"
#include "fixtures/movie_writer.h"
#include "graphics/image_decode.h"
#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace kel::test {
namespace {

constexpr int kTickMs = 40;

struct Frames {
  RunResult run;
  std::vector<DecodedImage> frames;  // ticks 1 .. n (empty pictures for those not dumped)
  std::string vars;
  std::string log;
};

// Runs the game for ticks ticks, dumping every frame, or those of dump.
Frames RunDumping(const TempDir& game, int ticks, std::vector<std::string> extra = {},
                  std::vector<int> dump = {}) {
  std::vector<std::string> args = {"--frames", std::to_string(ticks), "--tick-ms",
                                   std::to_string(kTickMs), "--dump-vars",
                                   (game.path() / "vars.txt").string()};
  if (dump.empty())
    for (int t = 1; t <= ticks; ++t) dump.push_back(t);
  for (int t : dump) {
    args.push_back("--dump-frame");
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    args.push_back(std::to_string(t) + ":" + (game.path() / ("f" + std::to_string(t) + ".png")).string());
    KEL_GCC12_FALSE_WARNING_END
  }
  args.insert(args.end(), extra.begin(), extra.end());
  Frames f;
  f.run = RunGameHeadless(game, args);
  f.frames.resize(static_cast<size_t>(ticks));
  for (int t : dump) {
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    const std::string png = game.Read("f" + std::to_string(t) + ".png");
    KEL_GCC12_FALSE_WARNING_END
    f.frames[t - 1] = DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
  }
  f.vars = game.Read("vars.txt");
  if (game.Exists("ERRORLOG.txt")) f.log = text::Cp932ToUtf8(game.Read("ERRORLOG.txt"));
  return f;
}

// The part of a dumped frame at (x, y) of the clip's size.
std::vector<uint32_t> Cut(const DecodedImage& frame, int x, int y, int w, int h) {
  std::vector<uint32_t> out;
  for (int row = y; row < y + h; ++row)
    out.insert(out.end(), frame.pixels.begin() + row * frame.width + x,
               frame.pixels.begin() + row * frame.width + x + w);
  return out;
}

// The clip's frame nearest to the picture, or -1 when none is near (within
// the codec's error).
int ClipFrame(const ClipSpec& spec, const std::vector<uint32_t>& picture) {
  int best = -1;
  double bestDiff = 6.0;
  for (int i = 0; i < spec.frames; ++i) {
    const std::vector<uint32_t> want = FramePixels(spec, i);
    const double d = MeanAbsDiff(want.data(), picture.data(), want.size());
    if (d < bestDiff) best = i, bestDiff = d;
  }
  return best;
}

void WriteClipInto(const TempDir& game, const std::string& name, const ClipSpec& spec) {
  std::string error;
  const std::vector<uint8_t> clip = WriteClip(spec, &error);
  ASSERT_FALSE(clip.empty()) << error;
  game.Write("GameData/movie/" + name, std::string(clip.begin(), clip.end()));
}

constexpr std::string_view kPlayThenGoOn =
    "\\gvar,int,done\n"
    "\\scp,show\n"
    "\\ss,100,50,100,50\n"
    "\\l,\"clip.mkv\"\n"
    "\\p\n"
    "\\cal,done=1\n";

TEST(MovieRun, AClipPlaysToItsEndInItsRectangleThenTheScriptGoesOn) {
  TempDir game;
  ClipSpec spec;  // 64 x 48, 25 per second: one picture per 40 ms tick
  spec.frames = 20;
  WriteClipInto(game, "clip.mkv", spec);
  WriteStartupScript(game, "@@TOP\n" + std::string(kPlayThenGoOn));
  const Frames f = RunDumping(game, 40);
  ASSERT_EQ(f.run.status, 0) << f.run.err;
  EXPECT_EQ(f.log, "");
  EXPECT_NE(f.vars.find("g:done[0]=1"), std::string::npos);

  // The tick whose frame first shows the movie: its picture 0 there, then
  // picture j at the j-th tick after, each in the rectangle at (100, 50) at
  // the clip's own size, the rest of the screen as it was (black).
  int first = -1;
  for (size_t t = 0; t < f.frames.size() && first < 0; ++t) {
    ASSERT_TRUE(f.frames[t].ok()) << f.frames[t].error;
    if (ClipFrame(spec, Cut(f.frames[t], 100, 50, 64, 48)) == 0) first = static_cast<int>(t);
  }
  ASSERT_GE(first, 0) << "the movie never showed";
  for (int j = 0; j < spec.frames; ++j) {
    SCOPED_TRACE(j);
    const DecodedImage& frame = f.frames[first + j];
    EXPECT_EQ(ClipFrame(spec, Cut(frame, 100, 50, 64, 48)), j);
    EXPECT_EQ(frame.pixels[49 * 800 + 99], 0xFF000000u);
    EXPECT_EQ(frame.pixels[98 * 800 + 164], 0xFF000000u);
  }
  // After the last picture's time the script goes on and composes its own
  // frame again (black: it shows nothing).
  const DecodedImage& after = f.frames[first + spec.frames + 4];
  EXPECT_EQ(after.pixels[60 * 800 + 120], 0xFF000000u);
}

TEST(MovieRun, WithoutARectangleTheMovieFillsTheScreenKeepingItsShape) {
  TempDir game;
  ClipSpec spec;
  spec.frames = 5;
  spec.width = 80;   // 4:3 of 800 x 600 scaled by 10
  spec.height = 60;
  WriteClipInto(game, "clip.mkv", spec);
  ClipSpec wide = spec;
  wide.width = 160;  // twice as wide: 800 x 300 between bars of 150 rows
  WriteClipInto(game, "wide.mkv", wide);
  WriteStartupScript(game,
                     "@@TOP\n\\scp,show\n\\l,\"clip.mkv\"\n\\p\n\\l,\"wide.mkv\"\n\\p\n");
  const Frames f = RunDumping(game, 30);
  ASSERT_EQ(f.run.status, 0) << f.run.err;
  // Some frame shows the first clip over the whole screen (its strip of
  // cells along the bottom reaches the screen's bottom row), and a later one
  // the wide clip between black bars.
  bool full = false, barred = false;
  for (const DecodedImage& frame : f.frames) {
    const uint32_t bottomLeft = frame.pixels[599 * 800 + 10];
    const uint32_t centre = frame.pixels[300 * 800 + 400];
    if (centre != 0xFF000000u && bottomLeft != 0xFF000000u) full = true;
    if (full && centre != 0xFF000000u && frame.pixels[149 * 800 + 400] == 0xFF000000u &&
        frame.pixels[450 * 800 + 400] == 0xFF000000u && frame.pixels[150 * 800 + 10] != 0xFF000000u &&
        frame.pixels[449 * 800 + 10] != 0xFF000000u)
      barred = true;
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(barred);
}

TEST(MovieRun, AClickInsideThePictureAfterASecondAndAHalfSkipsIt) {
  ClipSpec spec;
  spec.frames = 100;  // four seconds
  struct Case {
    const char* what;
    const char* rect;   // the ss command, or none
    int atTick;         // ticks after the movie's first picture
    int x, y;
    bool skips;
  };
  const Case cases[] = {
      {"inside, after 2 s", "\\ss,100,50,164,98\n", 50, 130, 70, true},
      {"inside, after 0.8 s", "\\ss,100,50,164,98\n", 20, 130, 70, false},
      {"outside", "\\ss,100,50,164,98\n", 50, 300, 300, false},
      {"on the edge", "\\ss,100,50,164,98\n", 50, 100, 70, false},
      {"inside the movie's own size (width 0)", "\\ss,100,50,100,50\n", 50, 160, 95, true},
      {"outside the movie's own size (width 0)", "\\ss,100,50,100,50\n", 50, 170, 95, false},
      {"full screen", "", 50, 400, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game;
    WriteClipInto(game, "clip.mkv", spec);
    WriteStartupScript(game, "@@TOP\n\\gvar,int,done\n\\scp,show\n" + std::string(c.rect) +
                                 "\\l,\"clip.mkv\"\n\\p\n\\cal,done=1\n");
    const bool full = *c.rect == 0;
    const int px = full ? 0 : 100, py = full ? 0 : 50;
    // Where the movie starts, from a run without clicks (every run is the
    // same up to the click).
    auto picture = [&](const DecodedImage& frame) {
      return full ? frame.pixels[300 * 800 + 400] != 0xFF000000u
                  : ClipFrame(spec, Cut(frame, px, py, 64, 48)) >= 0;
    };
    const Frames plain = RunDumping(game, 12);
    int first = -1;
    for (size_t t = 0; t < plain.frames.size() && first < 0; ++t)
      if (picture(plain.frames[t])) first = static_cast<int>(t);
    ASSERT_GE(first, 0);
    const int clickTick = first + 1 + c.atTick;  // ticks count from 1
    game.Write("input.txt", std::to_string(clickTick) + " click " + std::to_string(c.x) + " " +
                                std::to_string(c.y) + "\n");
    const Frames f = RunDumping(game, clickTick + 10,
                                {"--input", (game.path() / "input.txt").string()},
                                {clickTick - 1, clickTick + 5});
    ASSERT_EQ(f.run.status, 0) << f.run.err;
    EXPECT_TRUE(picture(f.frames[clickTick - 2]));
    // Skipped: the script's own (black) frame from a few ticks on, and it went on.
    EXPECT_EQ(!picture(f.frames[clickTick + 4]), c.skips);
    EXPECT_EQ(f.vars.find("g:done[0]=1") != std::string::npos, c.skips);
  }
}

TEST(MovieRun, SwitchedOffOrUndecodableMoviesAreSkippedAndTheScriptGoesOn) {
  struct Case {
    const char* what;
    bool switchedOff;
    bool damaged;
  };
  for (const Case& c : {Case{"MovieDecoder=0", true, false}, Case{"damaged file", false, true}}) {
    SCOPED_TRACE(c.what);
    TempDir game;
    if (c.damaged) {
      game.Write("GameData/movie/clip.mkv", std::string(5000, '\x47'));
    } else {
      ClipSpec spec;
      spec.frames = 50;
      WriteClipInto(game, "clip.mkv", spec);
    }
    if (c.switchedOff) game.Write("GameData/System/config.txt", "MovieDecoder=0\r\n");
    WriteStartupScript(game, "@@TOP\n" + std::string(kPlayThenGoOn));
    const Frames f = RunDumping(game, 12);
    // Done within a few ticks, with nothing shown.
    EXPECT_NE(f.vars.find("g:done[0]=1"), std::string::npos);
    for (const DecodedImage& frame : f.frames)
      EXPECT_EQ(frame.pixels[60 * 800 + 120], 0xFF000000u);
    if (c.damaged) {
      EXPECT_NE(f.log.find("\\p:ムービーファイルを再生できません：movie\\clip.mkv"), std::string::npos)
          << f.log;
    } else {
      EXPECT_EQ(f.run.status, 0) << f.run.err;
      EXPECT_EQ(f.log, "");
    }
  }
}

TEST(MovieRun, AMovieThatIsNotThereIsReportedByLoad) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n" + std::string(kPlayThenGoOn));
  const Frames f = RunDumping(game, 4);
  EXPECT_EQ(f.run.status, 3);
  EXPECT_NE(f.log.find("\\l:ムービーファイルのロードに失敗：clip.mkv"), std::string::npos) << f.log;
}

TEST(MovieRun, TheDemoEndsWithItsMovie) {
  const std::filesystem::path demo = std::filesystem::path(KEL_BINARY).parent_path() / "demo";
  if (!std::filesystem::is_directory(demo / "GameData" / "movie")) GTEST_SKIP() << "no demo";
  TempDir dir;
  const auto png = dir.path() / "movie.png";
  // 39.5 s in (nobody plays: the hero keeps the name the dialog offers and
  // the story goes to the stars in auto mode): the night sky at 800 x 450
  // between black bars.
  const std::string answers = dir.Write("answers.txt", "TextInput ok\n").string();
  RunResult r = RunKel({"run", "--headless", "--tick-ms", "25", "--frames", "1585", "--answers",
                        answers, "--save-dir", (dir.path() / "s").string(), "--dump-frame",
                        "1580:" + png.string(), demo.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = ReadFileBytes(png);
  const DecodedImage f = DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f.pixels[70 * 800 + 400], 0xFF000000u);
  EXPECT_EQ(f.pixels[530 * 800 + 400], 0xFF000000u);
  EXPECT_NE(f.pixels[80 * 800 + 400], 0xFF000000u);
  EXPECT_NE(f.pixels[519 * 800 + 400], 0xFF000000u);
}

}  // namespace
}  // namespace kel::test
