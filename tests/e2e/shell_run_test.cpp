// The shell end to end: kel new, kel run headless and in a window (the SDL
// dummy driver, and a real X window under xvfb-run), frame dumps, exit
// statuses, the close question, side-by-side runs and the single instance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fixtures/game_run.h"
#include "fixtures/pack_fixture.h"
#include "fixtures/sdl_test_env.h"
#include "fixtures/temp_dir.h"
#include "graphics/image_decode.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

DecodedImage ReadPng(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  return DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Whether any pixel of the rectangle is not black.
bool AnythingDrawn(const DecodedImage& img, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom && y < img.height; ++y)
    for (int x = left; x < right && x < img.width; ++x)
      if ((img.pixels[static_cast<size_t>(y * img.width + x)] & 0xFFFFFF) != 0) return true;
  return false;
}

fs::path NewGame(const TempDir& dir, const char* name = "Game") {
  const fs::path game = dir.path() / name;
  RunResult r = RunKel({"new", game.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  return game;
}

TEST(ShellRun, ANewGameRunsHeadlessAndDumpsItsFrame) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  const fs::path png = dir.path() / "f.png";
  RunResult r = RunKel(
      {"run", "--headless", "--frames", "40", "--dump-frame", "30:" + png.string(), game.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedImage img = ReadPng(png);
  ASSERT_TRUE(img.ok()) << img.error;
  EXPECT_EQ(img.width, 800);  // the game's configured size
  EXPECT_EQ(img.height, 600);
  EXPECT_EQ(img.pixels[0], 0xFF000000u);
  EXPECT_FALSE(AnythingDrawn(img, 0, 0, 800, 600));
  // The player's settings were written back at the end.
  EXPECT_TRUE(fs::exists(game / "GameData" / "System" / "config.txt"));
  EXPECT_TRUE(fs::is_directory(game / "SaveData"));
}

TEST(ShellRun, TheSameInAWindow) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  const fs::path png = dir.path() / "w.png";
  RunResult r =
      RunKel({"run", "--frames", "40", "--dump-frame", "30:" + png.string(), game.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadPng(png).width, 800);
}

TEST(ShellRun, TheSameInARealXWindow) {
  if (::access("/usr/bin/xvfb-run", X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed";
  TempDir dir;
  const fs::path game = NewGame(dir);
  const fs::path png = dir.path() / "x.png";
  // Under X the system libraries keep some memory to the end (libdbus);
  // the leak check is for our code.
  const std::string supp = std::string(KEL_SOURCE_DIR) + "/tests/e2e/x11_leaks.supp";
  RunResult r = RunProgram(
      {"xvfb-run", "-a", KEL_BINARY, "run", "--frames", "40", "--dump-frame", "30:" + png.string(),
       game.string()},
      {"SDL_VIDEODRIVER=x11", "SDL_RENDER_DRIVER=software", "LSAN_OPTIONS=suppressions=" + supp});
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodedImage img = ReadPng(png);
  EXPECT_EQ(img.width, 800);
  EXPECT_EQ(img.height, 600);
}

TEST(ShellRun, AProxyPasswordInTheClearLeavesTheGameFolderAtTheEndOfARun) {
  // config.txt of an older engine holds the password in the clear; the run
  // writes the settings back with the password in the secret store (here the
  // per-user file store) and no copy in any file of the game folder.
  for (const bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless" : "window");
    TempDir dir;
    const fs::path game = NewGame(dir);
    const fs::path config = game / "GameData" / "System" / "config.txt";
    dir.Write((config.lexically_relative(dir.path())).string(),
              "FullScreen=0\r\nTCPPassWord=hunter2\r\n");
    std::vector<std::string> args = {KEL_BINARY, "run", "--frames", "5", game.string()};
    if (headless) args.insert(args.begin() + 2, "--headless");
    RunResult r = RunProgram(args, {"XDG_DATA_HOME=" + (dir.path() / "user").string(),
                                    "DBUS_SESSION_BUS_ADDRESS=disabled:"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(config.string() + ".bak"));
    for (const auto& e : fs::recursive_directory_iterator(game)) {
      if (!e.is_regular_file()) continue;
      EXPECT_EQ(ReadFileBytes(e.path()).find("hunter2"), std::string::npos) << e.path();
    }
    EXPECT_TRUE(fs::exists(dir.path() / "user" / "kel" / "secrets"));
  }
}

TEST(ShellRun, AGameFolderWithoutGameDataDoesNotStart) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  fs::remove_all(game / "GameData");
  RunResult r = RunKel({"run", "--headless", "--frames", "5", game.string()});
  EXPECT_EQ(r.status, 2);
  // Without the message table the failure still says what happened.
  EXPECT_NE(r.err.find("FILEPACKERROR_Text: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("GameData"), std::string::npos) << r.err;
  EXPECT_NE(ReadFileBytes(game / "ERRORLOG.txt").find("[FATAL]FILEPACKERROR_Text:"),
            std::string::npos);
  // With a table its text is used.
  TempDir other;
  const fs::path g2 = NewGame(other);
  fs::remove(g2 / "GameData" / "mount.dat");
  fs::remove(g2 / "GameData" / "data0.pack");
  r = RunKel({"run", "--headless", g2.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("FILEPACKERROR_Text: ゲームデータが見つからないか、壊れています。"),
            std::string::npos)
      << r.err;
}

TEST(ShellRun, APackOnAMediumThatNoMediumHoldsStopsTheStart) {
  // mount.dat marks pack 2 as on a medium: while no medium holds it the game
  // does not start, with a mount folder as without one.
  TempDir dir;
  const fs::path game = NewGame(dir);
  for (const char* mount : {"mount=disc\\\r\n2=TRUE\r\n", "mount=\r\n2=TRUE\r\n"}) {
    SCOPED_TRACE(mount);
    dir.Write("Game/GameData/mount.dat", mount);
    const RunResult r = RunKel({"run", "--headless", "--frames", "5", game.string()});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("FILEPACKERROR_Text: "), std::string::npos) << r.err;
  }
  // A media folder of the player's settings holding "disc\Data2.pack".
  TempDir medium;
  WritePackFile(medium.path() / "disc" / "Data2.pack", {{"extra.txt", "x"}});
  dir.Write("Game/GameData/mount.dat", "mount=disc\\\r\n2=TRUE\r\n");
  dir.Write("Game/GameData/System/config.txt", "MediaFolder[0]=" + medium.path().string() + "\r\n");
  const RunResult r = RunKel({"run", "--headless", "--frames", "5", game.string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ShellRun, AScriptErrorEndsWithStatusThreeAndShowsTheErrorScreen) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n\\cal,n=missing+1\n");
  const fs::path png = game.path() / "e.png";
  RunResult r = RunGameHeadless(game, {"--frames", "10", "--dump-frame", "5:" + png.string()});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("[ERROR]:未定義の変数：missing"), std::string::npos) << r.err;
  EXPECT_NE(game.Read("ERRORLOG.txt").find(Sj("[ERROR]:未定義の変数：missing")), std::string::npos);
  const DecodedImage img = ReadPng(png);
  ASSERT_TRUE(img.ok());
  // "■スクリプトエラー" at (20, 100) and the lines from (20, 150) on; nothing
  // else on the screen.
  EXPECT_TRUE(AnythingDrawn(img, 20, 100, 200, 112));
  EXPECT_TRUE(AnythingDrawn(img, 20, 150, 400, 162));
  EXPECT_FALSE(AnythingDrawn(img, 0, 0, 800, 99));
  EXPECT_FALSE(AnythingDrawn(img, 0, 200, 800, 600));
  // Without a tick count the run ends once the error screen was shown.
  r = RunGameHeadless(game);
  EXPECT_EQ(r.status, 3);
}

TEST(ShellRun, TheErrorScreenWaitsWhileTheWindowHasNoFocus) {
  // The focus goes at tick 1 and comes back at tick 20: the error screen is
  // not drawn until then, in a headless run as in a window.
  TempDir game;
  WriteStartupScript(game, "@@TOP\n\\cal,n=missing+1\n");
  game.Write("input.txt", "1 focus off\n20 focus on\n");
  const fs::path before = game.path() / "before.png", after = game.path() / "after.png";
  RunResult r = RunGameHeadless(
      game, {"--frames", "25", "--input", (game.path() / "input.txt").string(), "--dump-frame",
             "15:" + before.string(), "--dump-frame", "25:" + after.string()});
  EXPECT_EQ(r.status, 3) << r.err;
  const DecodedImage a = ReadPng(before), b = ReadPng(after);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_FALSE(AnythingDrawn(a, 0, 0, 800, 600));
  EXPECT_TRUE(AnythingDrawn(b, 20, 100, 200, 112));
}

TEST(ShellRun, BadArgumentsAreUsageErrors) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  dir.Write("bad-input.txt", "3 jump 1 2\n");
  dir.Write("bad-answers.txt", "EXIT_Text\n");
  const std::string badInput = (dir.path() / "bad-input.txt").string();
  const std::string badAnswers = (dir.path() / "bad-answers.txt").string();
  const std::vector<std::vector<std::string>> cases = {
      {"run", "--headless", "--dump-frame", "x.png"},
      {"run", "--headless", "--dump-frame", "0:x.png"},
      {"run", "--input", badInput},  // scripted input needs --headless
      {"run", "--dump-audio", "a.wav"},
      {"run", "--tick-ms", "20"},
      {"run", "--headless", "--input", (dir.path() / "none.txt").string()},
      {"run", "--headless", "--input", badInput},
      {"run", "--headless", "--answers", badAnswers},
  };
  for (std::vector<std::string> args : cases) {
    args.push_back(game.string());
    RunResult r = RunKel(args);
    EXPECT_EQ(r.status, 1) << args[2] << " " << r.err;
  }
  RunResult r = RunKel({"run", "--headless", "--input", badInput, game.string()});
  EXPECT_NE(r.err.find("line 1: unknown event 'jump'"), std::string::npos) << r.err;
}

TEST(ShellRun, TwoHeadlessRunsOfOneGameSideBySide) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  RunResult a, b;
  std::thread t1([&] { a = RunKel({"run", "--headless", "--frames", "400", game.string()}); });
  std::thread t2([&] { b = RunKel({"run", "--headless", "--frames", "400", game.string()}); });
  t1.join();
  t2.join();
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
}

TEST(ShellRun, ASecondCopyOfAGameInAWindowEndsAtOnce) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  RunResult first;
  std::thread t([&] { first = RunKel({"run", "--frames", "80", game.string()}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto start = std::chrono::steady_clock::now();
  RunResult second = RunKel({"run", "--frames", "120", game.string()});
  const auto took = std::chrono::steady_clock::now() - start;
  t.join();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 2);
  EXPECT_NE(second.err.find("is being played already"), std::string::npos) << second.err;
  EXPECT_LT(took, std::chrono::seconds(2));
  // Once the first has ended the game can be played again.
  EXPECT_EQ(RunKel({"run", "--frames", "1", game.string()}).status, 0);
}

TEST(ShellRun, TheCloseQuestionInAHeadlessRun) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n\\gvar,int,n\n@@loop\n\\cal,n=n+1\n\\jmp,@@loop\n");
  game.Write("close.txt", "3 close\n");
  game.Write("exit.txt", "APPCLOSE_Text exit\n");
  game.Write("cancel.txt", "APPCLOSE_Text cancel\n");
  game.Write("GameData/System/Message.Dat", "APPCLOSE_Text=close?\r\n");
  const std::string vars = (game.path() / "v.txt").string();
  // The counter after a number of ticks, without any closing.
  auto counterAfter = [&](std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--dump-vars", vars});
    RunResult r = RunGameHeadless(game, extra);
    const std::vector<std::string> n = LinesStartingWith(game.Read("v.txt"), "g:n[");
    return std::make_pair(r, n.size() == 1 ? n[0] : std::string("none"));
  };
  const std::string after2 = counterAfter({"--frames", "2"}).second;
  const std::string after3 = counterAfter({"--frames", "3"}).second;
  const std::string after50 = counterAfter({"--frames", "50"}).second;
  ASSERT_NE(after2, after3);
  struct Case {
    const char* answers;
    int status;
    const std::string& counter;
    const char* said;
  } cases[] = {
      {"exit.txt", 0, after2, ""},     // closed before tick 3
      {"cancel.txt", 0, after50, ""},  // played on to the end
      {nullptr, 2, after3, "the dialog APPCLOSE_Text came up with no answer"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> extra = {"--frames", "50", "--input",
                                      (game.path() / "close.txt").string()};
    if (c.answers) extra.insert(extra.end(), {"--answers", (game.path() / c.answers).string()});
    auto [r, counter] = counterAfter(extra);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(counter, c.counter) << (c.answers ? c.answers : "no answers");
  }
}

TEST(ShellRun, TheDemoPlaysHeadlessAndInAWindow) {
  const fs::path demo = fs::path(KEL_BINARY).parent_path() / "demo";
  // The build folder has a demo folder of its own before the game is built.
  if (!fs::is_directory(demo / "GameData")) GTEST_SKIP() << "the demo is not built";
  TempDir saves;
  // The demo asks for the hero's name before the talk.
  const std::string answers = saves.Write("answers.txt", "TextInput text Kel\n").string();
  RunResult r = RunKel({"run", "--headless", "--answers", answers, "--save-dir",
                        (saves.path() / "s").string(), demo.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(saves.path() / "s"));
  r = RunKel({"run", "--frames", "20", "--save-dir", (saves.path() / "s").string(), demo.string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(ShellRun, StatsCountTheGamesTicksWhenAskedFor) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  RunResult r = RunKel({"run", "--headless", "--frames", "30", "--stats", game.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("kel: 30 ticks in "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" MB\n"), std::string::npos) << r.err;  // the peak resident memory
  EXPECT_EQ(r.err.find("pacing"), std::string::npos) << r.err;  // no real time headless
  // In a window the pacing comes too.
  r = RunKel({"run", "--frames", "10", "--stats", game.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("% of one core)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kel: pacing: frame time 25 ms; between ticks median "), std::string::npos)
      << r.err;
  r = RunKel({"run", "--headless", "--frames", "30", game.string()});
  EXPECT_EQ(r.err.find(" ticks in "), std::string::npos) << r.err;
  // A game that never started has no ticks to tell of.
  fs::remove_all(game / "GameData");
  r = RunKel({"run", "--headless", "--frames", "30", "--stats", game.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.find(" ticks in "), std::string::npos) << r.err;
}

TEST(ShellRun, TheSoundOutputOfAHeadlessRun) {
  TempDir dir;
  const fs::path game = NewGame(dir);
  const fs::path wav = dir.path() / "a.wav";
  RunResult r =
      RunKel({"run", "--headless", "--frames", "40", "--dump-audio", wav.string(), game.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string bytes = ReadFileBytes(wav);
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // 40 ticks of 25 ms: one second of 44100 stereo 16-bit frames.
  EXPECT_EQ(bytes.size() - 44, 44100u * 4);
}

}  // namespace
}  // namespace kel::test
