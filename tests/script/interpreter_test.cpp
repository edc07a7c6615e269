#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <new>

#include "script/command_code.h"
#include "script/script_runner.h"

namespace kel {
namespace {

using test::ScriptRun;
using test::Sj;
using List = std::vector<std::string>;

TEST(CommandCode, PacksUpToFourFoldedBytes) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {
      {"\\jmp", 0x706D6A},   {"\\JMP", 0x706D6A},  {"\\ j\\M p", 0x706D6A},
      {"\\if", 0x6669},      {"\\sub", 6452595},   {"\\jmpx", 0x78706D6A},
      {"\\jumps", -1},       {"@@top", -1},        {"", 0},
      {"\\", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandCode(c.name), c.code) << c.name;
  static_assert("jmp"_cmd == 0x706D6A);
  // The second byte of a double-byte character is not a backslash.
  EXPECT_EQ(CommandCode("\x95\x5c"), 0x5C95);
}

// An object table with named objects that accept a fixed set of commands and
// count what they ran.
class FakeObjects : public ScriptObjectManager {
 public:
  std::map<std::string, std::vector<int32_t>> known;
  std::map<std::string, int> ran;
  CommandResult ObjectCommand(TKelScript&, std::string_view name, int32_t code,
                              const TWordBuf&) override {
    auto it = known.find(std::string(name));
    if (it == known.end()) return CommandResult::kNoObject;
    for (int32_t c : it->second) {
      if (c == code) {
        ++ran[it->first];
        return CommandResult::kAccepted;
      }
    }
    return CommandResult::kRefused;
  }
};

TEST(ExecuteLine, IgnoresTextThatIsNoCommand) {
  ScriptRun run;
  auto objects = std::make_unique<FakeObjects>();
  FakeObjects* o = objects.get();
  o->known["a,0"] = {"a"_cmd};
  run.script.SetObjectManager(std::move(objects));
  run.script.Init();
  run.script.Scope[0] = "a,0";
  for (const char* t : {"hello", ",\\a", "", "   "}) run.script.ExecuteLine(t);
  EXPECT_EQ(o->ran["a,0"], 0);
  run.script.ExecuteLine(" \\a");
  run.script.ExecuteLine("\\A,1,2");
  EXPECT_EQ(o->ran["a,0"], 2);
  EXPECT_FALSE(run.script.ErrorFlag());
}

TEST(ExecuteLine, ScopedObjectsEachReceiveTheCommand) {
  ScriptRun run;
  auto objects = std::make_unique<FakeObjects>();
  FakeObjects* o = objects.get();
  o->known["x,0"] = {"a"_cmd, "b"_cmd};
  o->known["y,0"] = {"a"_cmd};
  run.script.SetObjectManager(std::move(objects));
  run.script.Init();

  // No scope: an unknown command is ignored silently.
  run.script.ExecuteLine("\\nonsense");
  EXPECT_FALSE(run.script.ErrorFlag());
  EXPECT_TRUE(run.script.Log().Lines().empty());

  run.script.Scope[0] = "x,0";
  run.script.Scope[3] = "missing";  // names without an object are skipped
  run.script.Scope[5] = "y,0";
  run.script.ExecuteLine("\\a");
  EXPECT_EQ(o->ran["x,0"], 1);
  EXPECT_EQ(o->ran["y,0"], 1);
  EXPECT_FALSE(run.script.ErrorFlag());

  // Known to x only: y reports it once, and the position follows.
  run.script.ExecuteLine("\\b,1");
  EXPECT_EQ(o->ran["x,0"], 2);
  EXPECT_TRUE(run.script.ErrorFlag());
  EXPECT_EQ(run.Errors(), (List{"[ERROR]:未定義の命令：\\b,1", "[位置]:EOF"}));
}

// An object whose command runs the same command again (a button script that
// calls itself).
class RecursiveObjects : public ScriptObjectManager {
 public:
  int depth = 0;
  CommandResult ObjectCommand(TKelScript& script, std::string_view name, int32_t,
                              const TWordBuf&) override {
    if (name != "r,0") return CommandResult::kNoObject;
    ++depth;
    script.ExecuteText("\\again");
    return CommandResult::kAccepted;
  }
};

TEST(ExecuteLine, NestingOfCommandsIsBounded) {
  ScriptRun run;
  auto objects = std::make_unique<RecursiveObjects>();
  RecursiveObjects* o = objects.get();
  run.script.SetObjectManager(std::move(objects));
  run.script.Init();
  run.script.Scope[0] = "r,0";
  run.script.ExecuteLine("\\again");
  EXPECT_EQ(o->depth, TKelScript::kMaxExecuteNesting);
  EXPECT_TRUE(run.script.ErrorFlag());
  ASSERT_FALSE(run.Messages().empty());
  EXPECT_EQ(run.Messages()[0], "命令の入れ子が深すぎます：\\again");
}

// An object whose command runs out of memory.
class StarvedObjects : public ScriptObjectManager {
 public:
  CommandResult ObjectCommand(TKelScript&, std::string_view name, int32_t,
                              const TWordBuf&) override {
    if (name != "big,0") return CommandResult::kNoObject;
    throw std::bad_alloc();
  }
};

TEST(ExecuteLine, ACommandThatRunsOutOfMemoryIsAScriptError) {
  ScriptRun run("@@TOP\n\\grow,1\n\\end\n");
  run.script.SetObjectManager(std::make_unique<StarvedObjects>());
  run.script.Init();
  run.script.StartGame("Startup.s");
  run.script.Scope[0] = "big,0";
  EXPECT_NO_THROW(run.Ticks(5));
  EXPECT_TRUE(run.script.ErrorFlag());
  EXPECT_EQ(run.Errors(),
            (List{"[ERROR]:メモリが足りません：\\grow", "[位置]:Startup.s @@top(2行,7桁)"}));
}

TEST(ExecuteLine, MoreWordsThanTheRecordHoldsAreRefused) {
  ScriptRun run;
  run.script.Init();
  std::string text = "\\cal";
  for (int i = 0; i < 40; ++i) text += ",ResultInt=" + std::to_string(i);
  run.script.ExecuteLine(text);
  EXPECT_TRUE(run.script.ErrorFlag());
  EXPECT_EQ(run.Int("ResultInt"), 0);  // nothing of it ran
  ASSERT_FALSE(run.Messages().empty());
  EXPECT_EQ(run.Messages()[0].rfind("引数が多すぎます：\\cal,", 0), 0u);
}

TEST(ErrorLog, FirstErrorAfterStartOrResetStartsTheFileAnew) {
  ScriptRun run("@@TOP\n\\fi\n@@reset\n\\fi\n");
  run.folder.Raw("ERRORLOG.txt", "old contents\r\n");
  run.Run();
  const std::string closer = "[ERROR]:\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません\r\n";
  EXPECT_EQ(run.folder.dir().Read("ERRORLOG.txt"),
            Sj(closer + "[位置]:Startup.s @@top(2行,3桁)\r\n"));
  // A later error before a reset is appended.
  run.script.ExecuteLine("\\else");
  EXPECT_NE(run.folder.dir().Read("ERRORLOG.txt").find(Sj("[位置]:Startup.s @@top")), 0u);
  EXPECT_EQ(run.script.Log().Lines().size(), 4u);
  // After the reset the next error (the reset label's own) replaces the file.
  run.script.Log().SetFlag(false);
  run.script.ResetGame();
  run.Ticks(5);
  EXPECT_EQ(run.folder.dir().Read("ERRORLOG.txt"),
            Sj(closer + "[位置]:Startup.s @@reset(4行,3桁)\r\n"));
  EXPECT_EQ(run.script.Log().Lines().size(), 2u);
}

TEST(Step, BudgetOfCommandTextsPerTick) {
  struct Case {
    uint8_t runMode;
    int32_t linesPerTick;
    int expected;
  } cases[] = {
      {0, 256, 256}, {1, 256, 256}, {0, 10, 10}, {0, 0, 1},
      {0, -5, 1},    {2, 256, 2049}, {4, 1, 2049}, {5, 256, 2049},
  };
  // Empty lines are command texts too: each costs one pass (the empty line
  // the jump made current is passed over by the first read).
  std::string body = "@@TOP\n" + std::string(5000, '\n');
  for (const auto& c : cases) {
    ScriptRun run(body);
    run.script.Init();
    run.script.StartGame("Startup.s");
    const int32_t start = run.script.Reader().CurrentLine();
    run.script.ActionLockMask = 0;  // the modes are not locked
    run.script.RunMode = c.runMode;
    run.script.LinesPerTick = c.linesPerTick;
    run.script.Step(25, true);
    EXPECT_EQ(run.script.Reader().CurrentLine() - start, c.expected)
        << int(c.runMode) << " " << c.linesPerTick;
  }
}

TEST(Step, CommandsStopAtAWaitAndTimersCountDown) {
  ScriptRun run("@@TOP\n\\cal,ResultInt=ResultInt+1\n\\cal,ResultInt=ResultInt+1\n");
  run.script.Init();
  run.script.StartGame("Startup.s");
  run.script.WaitState = kWaitTime;
  run.script.WaitTime = 60;
  run.script.WaitExtra = 50;
  run.script.Step(25, true);
  EXPECT_EQ(run.script.WaitTime, 35);
  EXPECT_EQ(run.script.WaitExtra, 25);
  EXPECT_EQ(run.Int("ResultInt"), 0);
  run.script.Step(25, true);
  run.script.TimeFreeze = 2;  // the next tick's time counts as 0
  run.script.Step(25, true);
  EXPECT_EQ(run.script.WaitTime, 10);
  EXPECT_EQ(run.script.Elapsed, 75);
  run.script.ExtraTime = 5;
  run.script.Step(5, true);  // 5 + 5 reaches 0: the wait ends and commands run
  EXPECT_EQ(run.script.WaitState, kWaitNone);
  EXPECT_EQ(run.Int("ResultInt"), 2);
  // DrawHold keeps this and the next tick from running commands.
  run.script.DrawHold = 2;
  run.script.ExecuteText("\\jmp,\"@@TOP\"");
  run.script.Step(25, true);
  EXPECT_EQ(run.Int("ResultInt"), 2);
  run.script.Step(25, true);
  EXPECT_EQ(run.Int("ResultInt"), 4);
}

TEST(Step, WaitHoldsTheScriptForItsMilliseconds) {
  ScriptRun run("@@TOP\n\\wait,60\n\\cal,ResultInt=7\n\\wait,0\n\\wait,-5\n\\cal,ResultInt=8\n");
  run.script.Init();
  run.script.StartGame("Startup.s");
  run.script.Step(25, true);  // reaches the wait
  EXPECT_EQ(run.script.WaitState, kWaitTime);
  EXPECT_EQ(run.Int("ResultClkInt"), 0);
  run.script.Step(25, true);
  run.script.Step(25, true);
  EXPECT_EQ(run.Int("ResultInt"), 0);  // 10 ms left
  run.script.Step(10, true);           // 60 ms: on it goes, through the waits of 0 and -5
  EXPECT_EQ(run.Int("ResultInt"), 8);
  EXPECT_EQ(run.script.WaitState, kWaitNone);
}

TEST(ExecuteText, RunsEveryBackslashPieceAndStopsAtAComment) {
  ScriptRun run;
  run.script.Init();
  run.script.ExecuteText(
      "ignored\\cal,ResultInt=ResultInt+1 \\ \\cal,ResultStr=\"a\\b c\"//\\cal,ResultInt=99");
  EXPECT_EQ(run.Int("ResultInt"), 1);
  EXPECT_EQ(run.Str("ResultStr"), "a\\bc");  // blanks are dropped everywhere
  EXPECT_FALSE(run.script.ErrorFlag());
}

TEST(ResetState, ClearsTheGameButKeepsSystemVariables) {
  ScriptRun run(
      "@@TOP\n\\svar,int,keep\n\\gvar,int,g\n\\cal,keep=7,g=8,ResultStr=\"x\"\n\\if,1\n");
  run.Run();
  ASSERT_FALSE(run.script.ErrorFlag());
  EXPECT_EQ(run.script.RunStack.size(), 1u);
  run.script.ResetState();
  EXPECT_EQ(run.Int("keep"), 7);
  EXPECT_EQ(run.Str("ResultStr"), "");
  EXPECT_EQ(run.script.Calc().TableOf("g", 0), kTableNone);
  EXPECT_TRUE(run.script.RunStack.empty());
  EXPECT_TRUE(run.script.Reader().Lines().empty());
  EXPECT_EQ(run.script.LinesPerTick, 256);
  EXPECT_EQ(run.script.ActionLockMask, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace kel
