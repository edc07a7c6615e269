// Playing a game headless with scripted input: choices made by clicks on
// buttons, waits ended by clicks, keys, the wheel and the game pad, run
// modes from bound keys, locks, system buttons and the requests for system
// screens, tick by tick through --dump-vars, and --until-label.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"

namespace kel::test {
namespace {

// The engine reads no input for 500 ms after a reset: at 25 ms a tick the
// first scripted input that counts is in tick 21.
constexpr int kFirstInputTick = 21;

class PlayRun : public ::testing::Test {
 protected:
  // Game.dat with these key bindings ("key[n]=code,action" lines).
  void Bindings(const std::string& lines) { game_.Write("System/etc/Game.dat", lines); }
  void Input(const std::string& lines) { game_.Write("input.txt", lines); }
  RunResult Run(std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--tick-ms", "25", "--dump-vars", vars().string()});
    if (game_.Exists("input.txt"))
      extra.insert(extra.end(), {"--input", (game_.path() / "input.txt").string()});
    return RunGameHeadless(game_, extra);
  }
  RunResult RunFrames(int frames, std::vector<std::string> extra = {}) {
    extra.insert(extra.end(), {"--frames", std::to_string(frames)});
    return Run(extra);
  }
  std::filesystem::path vars() const { return game_.path() / "vars.txt"; }
  // "g:name[0]=value" of a global, as UTF-8 ("" when missing).
  std::string Var(const std::string& name) {
    auto lines = LinesStartingWith(game_.Read("vars.txt"), Sj("g:" + name + "[0]="));
    return lines.empty() ? std::string() : lines[0].substr(name.size() + 6);
  }

  TempDir game_;
};

TEST_F(PlayRun, AChoiceByClicksOnAButtonGivesItsNameNumberAndText) {
  WriteStartupScript(game_,
                     "@@TOP\n"
                     "\\gvar,btn,yes,no\n"
                     "\\gvar,int,went\n"
                     "\\scp,yes\n"
                     "\\l,\"rect,0,0,100,40,$FF3050A0\"\n"
                     "\\ss,0,0,100,40\n"
                     "\\p,100,300,10\n"
                     "\\ui,1\n"
                     "\\us,\"はい\"\n"
                     "\\e\n"
                     "\\scp,no\n"
                     "\\l,\"rect,0,0,100,40,$FFA05030\"\n"
                     "\\ss,0,0,100,40\n"
                     "\\p,300,300,10\n"
                     "\\ui,2\n"
                     "\\us,\"いいえ\"\n"
                     "\\e\n"
                     "\\btn\n"
                     "\\if,ResultBtnInt==1\n"
                     "\\jmp,@@yes\n"
                     "\\fi\n"
                     "\\jmp,@@no\n"
                     "@@yes\n"
                     "\\cal,went=1\n"
                     "\\clk\n"
                     "@@no\n"
                     "\\cal,went=2\n"
                     "\\clk\n");
  // Outside both buttons (between them), then on "no".
  Input("25 click 250 320\n35 click 350 320\n");
  RunResult r = RunFrames(34);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("went"), "0") << "a click outside every button changes nothing";
  EXPECT_EQ(Var("ResultBtnInt"), "0");
  r = Run({"--until-label", "no"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("ResultBtn"), "no,0");
  EXPECT_EQ(Var("ResultBtnInt"), "2");
  EXPECT_EQ(Var("ResultBtnStr"), "いいえ");
  EXPECT_EQ(Var("went"), "2");
  // "yes" in turn, and the run ends where the script reaches @@yes.
  Input("25 click 150 310\n");
  r = Run({"--until-label", "@@YES"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("ResultBtnStr"), "はい");
  EXPECT_EQ(Var("went"), "1");
}

TEST_F(PlayRun, ClicksDuringWaitsReportAndEndThem) {
  WriteStartupScript(game_,
                     "@@TOP\n"
                     "\\gvar,int,a,b,t\n"
                     "\\wait,2000\n"
                     "\\cal,a=ResultClkInt\n"
                     "\\clk\n"
                     "\\cal,b=ResultClkInt\n"
                     "\\wait,100\n"
                     "\\cal,t=1\n");
  // A scripted click lets go of the button in the tick after it: the click
  // counts in tick 31, when 2000 - 25 x 29 ms are left (the wait began in
  // tick 1); it goes on to tick 81. The \clk then ends with the click
  // counted in tick 91; the \wait of 100 ms after it is over in tick 95.
  Input("30 click 5 5\n90 click 5 5\n");
  RunResult r = RunFrames(80);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("ResultClkInt"), "1275");
  EXPECT_EQ(Var("a"), "0");
  RunFrames(81);
  EXPECT_EQ(Var("a"), "1275");
  RunFrames(90);
  EXPECT_EQ(Var("b"), "0");
  RunFrames(94);
  EXPECT_EQ(Var("b"), "-1");
  EXPECT_EQ(Var("t"), "0");
  RunFrames(95);
  EXPECT_EQ(Var("t"), "1");
  // Clicks before tick 21 are not read.
  Input("15 click 5 5\n");
  RunFrames(85);
  EXPECT_EQ(Var("a"), "0");
  EXPECT_EQ(kFirstInputTick, 21);
}

TEST_F(PlayRun, BoundKeysTheWheelAndThePadClick) {
  WriteStartupScript(game_, "@@TOP\n\\gvar,int,n\n\\clk\n\\cal,n=1\n\\clk\n\\cal,n=2\n\\clk\n"
                            "\\cal,n=3\n");
  Bindings("key[0]=256,click\r\nkey[1]=13,keyclick\r\nkey[2]=262,keyclick\r\n");
  game_.Write("GameData/System/config.txt", "UseGamePad=1\r\n");
  game_.Write("GameData/System/config_pad.txt", "Button1=-1\r\n");
  // Enter in tick 30, the wheel turned down in 40, pad button 1 (the left
  // mouse button) pressed in 50 and let go in 51: a click in 51.
  Input("30 key 13\n40 wheel -1\n50 pad 1\n");
  const struct {
    int frames;
    const char* n;
  } steps[] = {{29, "0"}, {30, "1"}, {39, "1"}, {40, "2"}, {50, "2"}, {51, "3"}};
  for (const auto& s : steps) {
    RunResult r = RunFrames(s.frames);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Var("n"), s.n) << s.frames;
  }
}

TEST_F(PlayRun, RunModesFromBoundKeys) {
  // Auto mode ends an endless click wait by itself; skip clicks through and
  // stops at a button wait; the scene skips start when the script allows
  // them.
  Bindings("key[0]=65,auto\r\nkey[1]=83,skip\r\nkey[2]=76,sceneskipload\r\n"
           "key[3]=78,sceneskipnoload\r\n");
  const struct {
    const char* name;
    const char* script;
    const char* input;
    int frames;
    const char* mode;  // the run mode the script saw at its end
    const char* done;
  } cases[] = {
      {"auto", "\\clk\n", "30 key 65\n", 29, "", "0"},
      {"auto", "\\clk\n", "30 key 65\n", 30, "1", "1"},
      {"skip", "\\clk\n\\clk\n\\btn,500\n", "30 key 83\n", 60, "0", "1"},
      {"skip", "\\clk\n\\clk\n\\btn,500\n", "30 key 83\n", 50, "", "0"},
      {"scene skip locked", "\\clk\n\\clk\n", "30 key 76\n", 60, "", "0"},
      {"sceneskipload", "\\sskp,1\n\\clk\n\\clk\n", "30 key 76\n", 40, "4", "1"},
      {"sceneskipnoload", "\\sskp,1\n\\clk\n\\wait,9000\n\\clk\n", "30 key 78\n", 40, "5", "1"},
  };
  for (const auto& c : cases) {
    const std::string unlock = std::string(c.name) == "scene skip locked" ? "" : "\\lk,0\n";
    WriteStartupScript(game_, std::string("@@TOP\n\\gvar,int,mode,done\n\\cal,mode=-1\n\\scp,sys\n") +
                                  unlock + c.script + "\\p\n\\cal,mode=ResultInt,done=1\n");
    Input(c.input);
    RunResult r = RunFrames(c.frames);
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_EQ(Var("done"), c.done) << c.name << " " << c.frames;
    if (*c.mode) {
      EXPECT_EQ(Var("mode"), c.mode) << c.name;
    }
  }
}

TEST_F(PlayRun, LocksAndSystemButtonsAndScreensThatAreNotThere) {
  // A system button "menu" at (100, 100). Locked (as after every start) a
  // click passes through it and ends the click wait; unlocked it raises the
  // menu request, which the shell answers, without a menu layout, with a
  // line in the log and play going on.
  const std::string button =
      "\\gvar,sbtn,menu\n\\gvar,int,done\n\\scp,menu\n\\l,\"rect,0,0,80,30,$FFFFFFFF\"\n"
      "\\ss,0,0,80,30\n\\p,100,100,1000\n\\us,\"menu\"\n\\e\n\\scp,sys\n";
  Bindings("key[0]=256,click\r\nkey[1]=77,menu\r\n");
  for (bool locked : {true, false}) {
    WriteStartupScript(game_, "@@TOP\n" + button + (locked ? "" : "\\lk,0\n") +
                                  "\\clk\n\\cal,done=1\n");
    Input("30 click 120 110\n40 key 77\n");
    RunResult r = RunFrames(60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Var("done"), locked ? "1" : "0") << locked;
    const std::string log = game_.Exists("ERRORLOG.txt") ? game_.Read("ERRORLOG.txt") : "";
    const std::vector<std::string> lines = LinesStartingWith(log, "");
    if (locked) {
      EXPECT_TRUE(lines.empty()) << log;
    } else {
      // The button in tick 30 and the key in tick 40: two requests.
      ASSERT_EQ(lines.size(), 2u) << log;
      EXPECT_EQ(lines[0], "システム画面のレイアウトがありません：System\\Menu\\Layout.dat");
    }
    std::filesystem::remove(game_.path() / "ERRORLOG.txt");
  }
}

TEST_F(PlayRun, QuickSaveAndQuickLoadFromBoundKeys) {
  // The script counts one a tick. A tick whose input raises a request runs
  // no lines. F5 in tick 30 saves what tick 29 left; F9 in tick 50 loads it:
  // after tick 60 the count is where a run without keys is after tick 39.
  // Without a quick save F9 still raises its request (one tick without
  // lines); locked (no "\lk,0"), the keys do nothing.
  Bindings("key[0]=116,quicksave\r\nkey[1]=120,quickload\r\n");
  game_.Write("GameData/System/Message.Dat", "QuickLoad_Text=load?\r\n");
  game_.Write("answers.txt", "QuickLoad_Text yes\n");
  const std::vector<std::string> answers = {"--answers", (game_.path() / "answers.txt").string()};
  auto count = [&](bool unlocked, const char* input, int frames) {
    std::filesystem::remove_all(game_.path() / "SaveData");
    WriteStartupScript(game_, std::string("@@TOP\n\\gvar,int,n\n\\scp,sys\n") +
                                  (unlocked ? "\\lk,0\n" : "") +
                                  "@@loop\n\\cal,n=n+1\n\\wait,25\n\\jmp,@@loop\n");
    Input(input);
    RunResult r = RunFrames(frames, answers);
    EXPECT_EQ(r.status, 0) << r.err;
    return std::stoi(Var("n"));
  };
  const int at39 = count(true, "", 39), at60 = count(true, "", 60);
  ASSERT_EQ(at60 - at39, 21);
  EXPECT_EQ(count(true, "30 key 116\n50 key 120\n", 60), at39);
  EXPECT_TRUE(game_.Exists("SaveData/QuickSaveData.svd"));
  EXPECT_EQ(count(true, "50 key 120\n", 60), at60 - 1);
  EXPECT_EQ(count(false, "30 key 116\n50 key 120\n", 60), at60);
  EXPECT_FALSE(game_.Exists("SaveData/QuickSaveData.svd"));
}

TEST_F(PlayRun, TheRunEndsInTheTickTheScriptReachesTheLabel) {
  WriteStartupScript(game_,
                     "@@TOP\n\\gvar,int,n\n\\wait,100\n\\jmp,@@there\n@@there\n\\cal,n=1\n"
                     "\\wait,100\n\\cal,n=2\n");
  RunResult r = Run({"--until-label", "there"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("n"), "1") << "the tick of the jump runs to its end, no further";
  // A label never reached: the run goes on to the end of the script.
  r = Run({"--until-label", "@@nowhere"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Var("n"), "2");
}

TEST(PlayDemo, TheChoiceBranchesTheStory) {
  const std::filesystem::path demo = std::filesystem::path(KEL_BINARY).parent_path() / "demo";
  if (!std::filesystem::is_directory(demo / "GameData")) GTEST_SKIP() << "the demo is not built";
  TempDir dir;
  const auto vars = dir.path() / "vars.txt";
  // The name the demo asks for before the talk. Each run has a save folder
  // of its own: a demo stopped in its story takes it up again at the next
  // start.
  auto run = [&](const std::string& input, const char* label,
                 const std::string& answer = "TextInput ok\n") {
    std::vector<std::string> args = {"run", "--headless", "--tick-ms", "25", "--save-dir",
                                     (dir.path() / label).string(), "--dump-vars", vars.string(),
                                     "--until-label", label, "--answers",
                                     dir.Write("answers.txt", answer).string()};
    if (!input.empty()) {
      dir.Write("input.txt", input);
      args.insert(args.end(), {"--input", (dir.path() / "input.txt").string()});
    }
    args.push_back(demo.string());
    return RunKel(args);
  };
  auto var = [&](const std::string& name) {
    auto lines = LinesStartingWith(ReadFileBytes(vars), Sj("g:" + name + "[0]="));
    return lines.empty() ? std::string("(none)") : lines[0].substr(name.size() + 6);
  };
  // Nobody plays: the choice times out and the story goes to the stars.
  RunResult r = run("", "stars");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(var("ResultBtnInt"), "0");
  EXPECT_EQ(var("hero"), "ケル") << "the name offered";
  // A player who clicks on "家に帰る" (the right button) all along: the clicks
  // take the talk on, and the one during the choice goes home.
  std::string clicks;
  for (int t = 30; t < 2000; t += 10) clicks += std::to_string(t) + " click 550 328\n";
  // The name typed has a bracket the message window would take for a command.
  r = run(clicks, "home", "TextInput text [ハル]\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(var("ResultBtn"), "choice,1");
  EXPECT_EQ(var("ResultBtnInt"), "2");
  EXPECT_EQ(var("ResultBtnStr"), "家");
  EXPECT_EQ(var("hero"), "［ハル]");
}

}  // namespace
}  // namespace kel::test
