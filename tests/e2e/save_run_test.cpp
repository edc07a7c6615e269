// Saved games end to end: quick save and quick load in a running game, the
// system data file across runs, the save folder that cannot be made, and
// ending a run by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "fixtures/game_run.h"
#include "fixtures/sdl_test_env.h"
#include "fixtures/temp_dir.h"
#include "graphics/image_decode.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"
#include "storage/system_data_file.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

TEST(SaveRun, QuickSaveThenQuickLoadResumesAfterTheSave) {
  TempDir game;
  // The load counter is a system variable: a loaded game does not replace it.
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,int,n\n\\svar,int,loads\n\\scp,sys\n\\cal,n=1\n\\qs\n"
                     "\\cal,n=n+10\n\\cal,loads=loads+1\n\\if,loads==1\n\\ql\n\\fi\n");
  game.Write("GameData/System/Message.Dat", "QuickLoad_Text=load?\r\n");
  game.Write("answers.txt", "QuickLoad_Text yes\n");
  const std::string vars = (game.path() / "v.txt").string();
  RunResult r = RunGameHeadless(
      game, {"--answers", (game.path() / "answers.txt").string(), "--dump-vars", vars});
  ASSERT_EQ(r.status, 0) << r.err;
  // n was 11 before the load, 1 after it, and 11 again at the end.
  EXPECT_EQ(LinesStartingWith(game.Read("v.txt"), "g:n["), std::vector<std::string>{"g:n[0]=11"});
  EXPECT_EQ(LinesStartingWith(game.Read("v.txt"), "s:loads["),
            std::vector<std::string>{"s:loads[0]=2"});
  ASSERT_TRUE(game.Exists("SaveData/QuickSaveData.svd"));
  const std::string slot = game.Read("SaveData/QuickSaveData.svd");
  MemoryStream in(slot);
  TKelSaveData d(codec::kDefaultCodeKey);
  ASSERT_TRUE(d.LoadFromStream(in, true, true, true));
  EXPECT_TRUE(d.Header().scrambled);
  EXPECT_GT(d.Header().time, 40000.0);  // a date after 2009
  // A thumbnail of the configured size (the game's default, 96 x 72).
  EXPECT_EQ(d.Thumbnail().size(), 54u + 96u * 2u * 72u);

  // Without an answer to the question the run cannot go on; answered no, the
  // game goes on unloaded.
  game.Write("no.txt", "QuickLoad_Text no\n");
  fs::remove(game.path() / "SaveData" / "SystemData.dat");
  fs::remove(game.path() / "SaveData" / "SystemData.dat.bak");
  r = RunGameHeadless(game, {"--answers", (game.path() / "no.txt").string(), "--dump-vars", vars});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LinesStartingWith(game.Read("v.txt"), "s:loads["),
            std::vector<std::string>{"s:loads[0]=1"});
}

TEST(SaveRun, TheSystemDataFileCarriesSystemVariablesFromRunToRun) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n\\svar,int,plays\n\\cal,plays=plays+1\n");
  const std::string vars = (game.path() / "v.txt").string();
  for (int run = 1; run <= 3; ++run) {
    RunResult r = RunGameHeadless(game, {"--dump-vars", vars});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LinesStartingWith(game.Read("v.txt"), "s:plays["),
              std::vector<std::string>{"s:plays[0]=" + std::to_string(run)});
  }
  // A damaged file without a copy: the run starts from nothing and says
  // nothing (no script error).
  game.Write("SaveData/SystemData.dat", "damaged");
  RunResult r = RunGameHeadless(game, {"--dump-vars", vars});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LinesStartingWith(game.Read("v.txt"), "s:plays["),
            std::vector<std::string>{"s:plays[0]=1"});
}

// A file above the folder, and "SaveData" shipped as a link (to a folder, or
// to nothing): the start stops before the script, and nothing is written
// where the link points.
TEST(SaveRun, ASaveFolderThatCannotBeMadeStopsTheStart) {
  enum Kind { kFileAbove, kLinkToAFolder, kDanglingLink };
  for (Kind kind : {kFileAbove, kLinkToAFolder, kDanglingLink}) {
    SCOPED_TRACE(kind);
    TempDir game, elsewhere;
    WriteStartupScript(game, "@@TOP\n\\svar,int,n\n\\scp,sdat\n\\s,\"x.dat\"\n");
    std::vector<std::string> extra;
    if (kind == kFileAbove) {
      game.Write("blocker", "a file where the folder would be");
      extra = {"--save-dir", (game.path() / "blocker" / "SaveData").string()};
    } else {
      fs::create_symlink(kind == kLinkToAFolder ? elsewhere.path() : elsewhere.path() / "none",
                         game.path() / "SaveData");
    }
    RunResult r = RunGameHeadless(game, extra);
    EXPECT_EQ(r.status, 2);
    const size_t saveDir = r.err.find("SaveDirectoryERROR");
    const size_t setup = r.err.find("EngineSetupERROR");
    ASSERT_NE(saveDir, std::string::npos) << r.err;
    ASSERT_NE(setup, std::string::npos) << r.err;
    EXPECT_LT(saveDir, setup);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  }
}

// A game that counts for ever (in a system variable, so that the system data
// file written at the end shows how far it came).
void WriteEndlessGame(const TempDir& game) {
  // It says it runs by writing a file of its own.
  WriteStartupScript(game,
                     "@@TOP\n\\svar,int,count\n\\scp,sdat\n\\s,\"running.dat\"\n@@loop\n"
                     "\\cal,count=count+1\n\\jmp,@@loop\n");
}

int32_t CountInSystemData(const TempDir& game) {
  const std::string bytes = game.Read("SaveData/SystemData.dat");
  SystemDataImage image;
  if (!DecodeSystemData({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                        codec::kDefaultCodeKey, image) ||
      image.variables.size() < 4)
    return -1;
  // One variable: its single element is the table's last four bytes.
  int32_t v = 0;
  std::memcpy(&v, image.variables.data() + image.variables.size() - 4, 4);
  return v;
}

TEST(SaveRun, ASignalEndsTheRunAsClosingWithExitDoes) {
  struct Case {
    int signal;
    bool windowed;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false},
               {SIGTERM, true},  {SIGINT, true},  {SIGHUP, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.windowed ? " window" : ""));
    TempDir game;
    WriteEndlessGame(game);
    game.Write("GameData/System/Message.Dat", "APPCLOSE_Text=close?\r\n");
    std::vector<std::string> args = {"run", "--loose-scripts"};
    if (!c.windowed) args.push_back("--headless");
    args.push_back(game.path().string());
    std::chrono::steady_clock::duration took{};
    RunResult r = RunKelWhile(args, [&](int pid) {
      // Once the game runs (however long a loaded machine takes to start it).
      const auto start = std::chrono::steady_clock::now();
      while (!game.Exists("SaveData/running.dat") &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(pid, c.signal);
      const auto sent = std::chrono::steady_clock::now();
      // RunKelWhile reaps the child; here only how long it takes is watched
      // (WNOWAIT leaves it to be reaped).
      siginfo_t info{};
      while (std::chrono::steady_clock::now() - sent < std::chrono::seconds(10)) {
        info.si_pid = 0;
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
          break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      took = std::chrono::steady_clock::now() - sent;
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(took, std::chrono::seconds(5));
    // No question was asked: none is answered and none failed the run.
    EXPECT_EQ(r.err.find("came up with no answer"), std::string::npos) << r.err;
    // The settings and the system data were written at the end.
    EXPECT_TRUE(game.Exists("GameData/System/config.txt"));
    EXPECT_GE(CountInSystemData(game), 0);  // written whole
  }
}

// The demo keeps its place: closed after its talk began, it starts there
// again (the scene on screen at once, where a fresh start is still dark);
// played to its end, it starts from the beginning next time.
TEST(SaveRun, TheDemoTakesUpItsStoryAgainAfterARestart) {
  const fs::path demo = fs::path(KEL_BINARY).parent_path() / "demo";
  if (!fs::is_directory(demo / "GameData")) GTEST_SKIP() << "the demo is not built";
  TempDir dir;
  const std::string saves = (dir.path() / "s").string();
  const std::string answers = dir.Write("answers.txt", "TextInput ok\n").string();
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"run",        "--headless", "--tick-ms", "25",
                                     "--save-dir", saves,        "--answers", answers};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(demo.string());
    RunResult r = RunKel(args);
    EXPECT_EQ(r.status, 0) << r.err;
  };
  // The share of lit pixels in the fifth frame of a start.
  auto litAtStart = [&] {
    const fs::path png = dir.path() / "f.png";
    run({"--frames", "6", "--dump-frame", "5:" + png.string()});
    const std::string b = ReadFileBytes(png);
    const DecodedImage f = DecodePng({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
    EXPECT_TRUE(f.ok());
    int lit = 0;
    for (uint32_t p : f.pixels) lit += (p & 0xFFFFFF) > 0x202020;
    return f.pixels.empty() ? 0.0 : double(lit) / double(f.pixels.size());
  };
  run({"--frames", "400"});  // 10 s: the talk has begun
  EXPECT_TRUE(fs::exists(dir.path() / "s" / "demo.svd"));
  EXPECT_TRUE(fs::exists(dir.path() / "s" / "QuickSaveData.svd"));
  EXPECT_GT(litAtStart(), 0.5);
  run({});  // to the end
  EXPECT_FALSE(fs::exists(dir.path() / "s" / "demo.svd"));
  EXPECT_LT(litAtStart(), 0.1);
}

}  // namespace
}  // namespace kel::test
