// `kel run --headless --loose-scripts` on small game folders: the variables
// dumped at exit, the error log and the exit status.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"

namespace kel::test {
namespace {

// The dump without the predeclared globals every game has.
std::string ScriptVariables(const std::string& dump) {
  std::string out;
  size_t pos = 0;
  while (pos < dump.size()) {
    size_t end = dump.find('\n', pos);
    // A last line without a newline still counts: end becomes dump.size(), pos goes one past it
    // and the loop stops. After a final newline pos equals dump.size(), so no empty line is added.
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(pos, end - pos);
    pos = end + 1;
    // Each prefix keeps its opening bracket so that it matches the whole name: "g:sys[" drops
    // g:sys[0] but would keep a script's own g:system[0].
    static const char* kPredeclared[] = {
        "g:ResultInt[", "g:ResultStr[", "g:ResultBtn", "g:ResultClkInt[", "g:NULL[", "g:NIL[",
        "g:_SelectSaveFilename[", "g:_BackUpSaveFilename[", "g:_QuickSaveFilename[",
        "g:SelfFilePath[", "g:SelfFileName[",
        // The system objects.
        "g:sys[", "g:dat[", "g:sdat[", "g:snd[", "g:dsnd[", "g:eff[", "g:csr[", "g:scsr[",
        "g:log[", "g:cam[", "g:rep[", "g:path[", "g:show[", "g:tcp[", "g:dlg[", "g:llog[",
        "g:flog[", "g:math[", "g:ext["};
    bool skip = false;
    // rfind with position 0 can match only at the start of the line, so a prefix occurring inside
    // a value hides nothing.
    for (const char* p : kPredeclared) skip = skip || line.rfind(p, 0) == 0;
    if (!skip) out += line + "\n";
  }
  return out;
}

TEST(ScriptRun, DumpsEveryVariableElementAtTheEnd) {
  TempDir game;
  // The loop leaves total at 4, the first value to fail total<4. Its passes fill the grid row by
  // row: total=3 writes 30 to grid(1,1), which is dumped as grid[3]. The script ends inside
  // @@leaf, so that label's locals are still there to be dumped.
  WriteStartupScript(game,
                     "@@TOP\n"
                     "\\svar,int,runs\n"
                     "\\gvar,int,total,grid(2,2)\n"
                     "\\gvar,str,name\n"
                     "\\cal,runs=runs+1,name=\"日本\"+\"語\"\n"
                     "\\for,total=0,total<4,total++\n"
                     "  \\cal,grid(total/2,total%2)=total*10\n"
                     "\\next\n"
                     "\\sub,@@leaf,self,7,\"x\"\n"
                     "@@leaf\n"
                     "\\var,int,local\n"
                     "\\cal,local=ParamInt(0)*2\n");
  RunResult r = RunGameHeadless(game, {"--dump-vars", (game.path() / "vars.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string params;
  // All 16 elements are dumped though two arguments are passed. The text "x" leaves ParamInt[1] at
  // 0, while the number 7 also shows up as text in ParamStr[0].
  for (int i = 0; i < 16; ++i)
    params += "l1:ParamInt[" + std::to_string(i) + "]=" + (i == 0 ? "7" : "0") + "\n";
  for (int i = 0; i < 16; ++i)
    params += "l1:ParamStr[" + std::to_string(i) + "]=" + (i == 0 ? "7" : i == 1 ? "x" : "") + "\n";
  // The whole text is compared, so the order of the variables and any extra variable count too.
  EXPECT_EQ(ScriptVariables(game.Read("vars.txt")),
            Sj("s:runs[0]=1\n"
               "g:total[0]=4\n"
               "g:grid[0]=0\ng:grid[1]=10\ng:grid[2]=20\ng:grid[3]=30\n"
               "g:name[0]=日本語\n"
               "l1:ParamCount[0]=2\n") +
                params + "l1:local[0]=14\n");
  // ScriptVariables filters this name out, so the raw dump is searched.
  EXPECT_NE(game.Read("vars.txt").find("g:SelfFileName[0]=Startup.s\n"), std::string::npos);
  EXPECT_FALSE(game.Exists("ERRORLOG.txt"));
}

TEST(ScriptRun, ScriptErrorIsLoggedAndEndsWithStatusThree) {
  TempDir game;
  // The exact comparison of the log below fails if this old text survives the new run.
  game.Write("ERRORLOG.txt", "from an earlier run\r\n");
  WriteStartupScript(game,
                     "@@TOP\n"
                     "\\gvar,int,n\n"
                     "\\cal,n=1\n"
                     "\\cal,n=missing+1\n"
                     "\\cal,n=2\n");
  RunResult r = RunGameHeadless(game, {"--dump-vars", (game.path() / "vars.txt").string()});
  EXPECT_EQ(r.status, 3);
  // The failing command is the fourth line of the script and is 16 characters long, which gives
  // the position 4行,16桁. The label is logged in lower case.
  const std::string expected =
      "[ERROR]:未定義の変数：missing\r\n"
      "[ERROR]:計算中エラーが発生しました\r\n"
      "[ERROR]:計算に失敗しました：n=missing+1\r\n"
      "[位置]:Startup.s @@top(4行,16桁)\r\n";  // once, after the command
  EXPECT_EQ(game.Read("ERRORLOG.txt"), Sj(expected));
  // The same lines on standard error, readable (UTF-8).
  EXPECT_NE(r.err.find("[ERROR]:計算に失敗しました：n=missing+1\n"), std::string::npos) << r.err;
  // The script halted at the failing command.
  EXPECT_NE(game.Read("vars.txt").find("g:n[0]=1\n"), std::string::npos);
}

TEST(ScriptRun, MissingStartScriptIsAScriptError) {
  TempDir game;
  game.Write("readme.txt", "no script here");
  RunResult r = RunGameHeadless(game);
  EXPECT_EQ(r.status, 3);
  // No script line was reached, so the position is EOF instead of a file, label and line.
  EXPECT_EQ(game.Read("ERRORLOG.txt"),
            Sj("[ERROR]:\\go：ジャンプ先が見つかりません：\"@@TOP\":\"Startup.s\"\r\n"
               "[位置]:EOF\r\n"));
}

TEST(ScriptRun, FramesBoundARunThatNeverEnds) {
  TempDir game;
  // Three ticks give 3 * 256 = 768 command texts; less the first two, 766 remain, which is 383
  // passes of \cal and \jmp.
  WriteStartupScript(game, "@@TOP\n\\gvar,int,n\n@@loop\n\\cal,n=n+1\n\\jmp,@@loop\n");
  RunResult r =
      RunGameHeadless(game, {"--frames", "3", "--dump-vars", (game.path() / "v.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // 256 command texts a tick, two of them per pass of the loop; the first
  // tick spends two on the declaration and the label line.
  EXPECT_NE(game.Read("v.txt").find("g:n[0]=383\n"), std::string::npos) << game.Read("v.txt");
  // The same dump file is used again, so the check for a missing g:n[ also shows that the earlier
  // dump was replaced.
  r = RunGameHeadless(game, {"--frames", "0", "--dump-vars", (game.path() / "v.txt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // No tick ran: the declaration after "@@TOP" has not run either.
  EXPECT_NE(game.Read("v.txt").find("g:SelfFileName[0]=Startup.s\n"), std::string::npos);
  EXPECT_EQ(game.Read("v.txt").find("g:n["), std::string::npos);
}

TEST(ScriptRun, StartUpFailuresAndUsage) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n");
  // Without loose scripts a folder with no packs does not start.
  RunResult r = RunKel({"run", "--headless", game.path().string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("FILEPACKERROR_Text"), std::string::npos) << r.err;
  // Here loose scripts are allowed, but the folder does not exist.
  r = RunKel({"run", "--headless", "--loose-scripts", (game.path() / "nothing").string()});
  EXPECT_EQ(r.status, 2);
  // The first element names its type because the loop deduces the list's type from it; the bare
  // braces after it cannot supply one. The tick lengths 0 and 501 must both be refused.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--tick-ms", "0"},
                                       {"--tick-ms", "501"},
                                       {"--frames", "-1"},
                                       {"--no-such-option"}}) {
    // The message shows just the option's name, so the two --tick-ms cases look alike when one
    // fails.
    EXPECT_EQ(RunGameHeadless(game, bad).status, 1) << bad[0];
  }
}

}  // namespace
}  // namespace kel::test
