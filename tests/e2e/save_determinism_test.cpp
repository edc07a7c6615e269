// Determinism across processes: a game run N ticks and saved, then loaded in
// a fresh process and run M ticks, shows the frames, ends with the variables
// and plays the sound of one uninterrupted run of N + M ticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/game_run.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/temp_dir.h"
#include "platform/false_warnings.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kTickMs = 20;           // 882 sound frames a tick
constexpr size_t kFrameBytes = 4;     // 16-bit stereo
constexpr size_t kWavHeader = 44;

// Pictures that move and fade on their own clocks, a message window typing
// its text, a loop counting on a timed wait, and a sound effect started
// after the moment of the save. (Not a stream: a loaded game fades the
// streams that were playing in over 2 s, and a stream starts when the
// device next refills half of its buffer, whose phase belongs to the
// process; both are the sound engine's design.)
constexpr std::string_view kGame =
    "@@TOP\n"
    "\\gvar,int,n,hist(8)\n"
    "\\gvar,str,trail\n"
    "\\gvar,img,box,dot\n"
    "\\gvar,msg,talk\n"
    "\\scp,box\n"
    "\\l,\"rect,0,0,200,100,$FF3060A0\"\n"
    "\\p,50,50,10,0\n"
    "\\e\n"
    "\\p,500,400,10,3000\n"
    "\\a,96,2500\n"
    "\\scp,dot\n"
    "\\l,\"rect,0,0,20,20,$FFFFFF00\"\n"
    "\\p,0,300,20,0\n"
    "\\e\n"
    "\\mm,3\n"
    "\\p,780,300,20,4000\n"
    "\\scp,talk\n"
    "\\p,40,440,60,0\n"
    "\\ts,720,128\n"
    "\\e\n"
    "\\t,あいうえおかきくけこさしすせそたちつてと[n]なにぬねのはひふへほ\n"
    "\\scp\n"
    "@@loop\n"
    "\\cal,n=n+1,hist(n%8)=n,trail=trail+\"o\"\n"
    "\\wait,100\n"
    "\\if,n==30\n"
    "  \\scp,dsnd(0)\n"
    "  \\l,\"se\\tone.ogg\"\n"
    "  \\p\n"
    "  \\scp\n"
    "\\fi\n"
    "\\if,n<60\n"
    "  \\jmp,@@loop\n"
    "\\fi\n";

struct GameRun {
  RunResult result;
  std::vector<std::string> frames;  // PNG bytes at the dumped ticks
  std::string vars;
  std::string audio;  // WAV bytes
};

GameRun RunGame(const TempDir& game, const std::string& tag, std::vector<std::string> extra,
            int64_t frames, const std::vector<int64_t>& dumpTicks) {
  GameRun run;
  const fs::path out = game.path() / ("out-" + tag);
  fs::create_directories(out);
  extra.insert(extra.end(), {"--tick-ms", std::to_string(kTickMs), "--frames",
                             std::to_string(frames), "--dump-vars", (out / "v.txt").string(),
                             "--dump-audio", (out / "a.wav").string()});
  for (int64_t t : dumpTicks)
    extra.insert(extra.end(), {"--dump-frame", std::to_string(t) + ":" +
                                                   (out / (std::to_string(t) + ".png")).string()});
  run.result = RunGameHeadless(game, extra);
  for (int64_t t : dumpTicks) run.frames.push_back(ReadFileBytes(out / (std::to_string(t) + ".png")));
  run.vars = ReadFileBytes(out / "v.txt");
  run.audio = ReadFileBytes(out / "a.wav");
  return run;
}

TEST(SaveDeterminism, ALoadedGameGoesOnAsTheUninterruptedOne) {
  TempDir game;
  game.Write("System/etc/Game.dat", "MulBGMVolume=256\r\nMulVOICEVolume=256\r\nMulSEVolume=256\r\n");
  OggSpec tone;
  tone.seconds = 1.5;
  tone.freq = 330;
  tone.freqEnd = 660;
  game.Write("se/tone.ogg", MakeOgg(tone));
  WriteStartupScript(game, kGame);

  for (const int64_t n : {37, 64}) {  // mid-tween and mid-typing; later, mid-loop
    SCOPED_TRACE(testing::Message() << "saved after tick " << n);
    const int64_t m = 200 - n;
    const std::vector<int64_t> after = {1, 2, 25, 80, m};
    std::vector<int64_t> whole;
    for (int64_t t : after) whole.push_back(n + t);
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    const GameRun a = RunGame(game, "a" + std::to_string(n), {}, n + m, whole);
    KEL_GCC12_FALSE_WARNING_END
    ASSERT_EQ(a.result.status, 0) << a.result.err;
    const std::string slot = "det" + std::to_string(n) + ".svd";
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    const GameRun first = RunGame(game, "b" + std::to_string(n),
                              {"--save-after", std::to_string(n) + ":" + slot}, n, {});
    KEL_GCC12_FALSE_WARNING_END
    ASSERT_EQ(first.result.status, 0) << first.result.err;
    ASSERT_TRUE(game.Exists("SaveData/" + slot));
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
    const GameRun b = RunGame(game, "c" + std::to_string(n), {"--load", slot}, m, after);
    KEL_GCC12_FALSE_WARNING_END
    ASSERT_EQ(b.result.status, 0) << b.result.err;

    // Things move: the first and last pictures differ.
    EXPECT_FALSE(a.frames.front() == a.frames.back());
    for (size_t i = 0; i < after.size(); ++i) {
      ASSERT_FALSE(a.frames[i].empty());
      EXPECT_TRUE(a.frames[i] == b.frames[i]) << "frame " << after[i] << " after the load";
    }
    EXPECT_EQ(b.vars, a.vars);
    // The sound of the loaded run is the uninterrupted run's from the save on.
    const size_t skip = static_cast<size_t>(n) * 882 * kFrameBytes;
    ASSERT_EQ(a.audio.size(), b.audio.size() + skip);
    ASSERT_GT(b.audio.size(), kWavHeader);
    const std::string tailA = a.audio.substr(kWavHeader + skip);
    const std::string tailB = b.audio.substr(kWavHeader);
    size_t differ = 0;
    while (differ < tailA.size() && tailA[differ] == tailB[differ]) ++differ;
    EXPECT_EQ(differ, tailA.size()) << "the sound differs from frame " << differ / kFrameBytes;
    // And it is not silence: the effect was heard.
    EXPECT_NE(tailB.find_first_not_of('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace kel::test
