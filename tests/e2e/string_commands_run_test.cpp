// The text commands in a headless run: each case's lines run in one game and
// leave a value in out(i), read back from the variables dumped at exit.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"

namespace kel::test {
namespace {

struct RunCase {
  const char* lines;    // UTF-8 command lines
  const char* capture;  // the expression stored in out(i) afterwards
  const char* expected;
};

// Runs every case in one game; expects a clean run.
void RunCases(const std::vector<RunCase>& cases, const std::string& setup = {}) {
  TempDir game;
  game.Write("data/here.txt", "x");
  std::string script = "@@TOP\n\\gvar,str,out(" + std::to_string(cases.size()) +
                       "),a,b,c\n\\gvar,int,n\n" + setup;
  for (size_t i = 0; i < cases.size(); ++i)
    script += std::string(cases[i].lines) + "\n\\cal,out(" + std::to_string(i) +
              ")=" + cases[i].capture + "\n";
  WriteStartupScript(game, script);
  RunResult r = RunGameHeadless(game, {"--dump-vars", (game.path() / "vars.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(game.Exists("ERRORLOG.txt")) << game.Read("ERRORLOG.txt");
  const auto lines = LinesStartingWith(game.Read("vars.txt"), "g:out[");
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(lines[i], "g:out[" + std::to_string(i) + "]=" + cases[i].expected)
        << cases[i].lines;
}

TEST(StringCommandsRun, TextFunctions) {
  RunCases({
      {"\\crc,\"abc\"", "ResultStr", "11ED"},
      {"\\rep,\"AbCab\",\"ab\",\"x\"", "ResultStr", "xCx"},
      {"\\rep,\"ソ\\表\\\",\"\\\",\"＼\"", "ResultStr", "ソ＼表＼"},
      {"\\pos,\"c\",\"abcabc\"", "ResultInt", "3"},
      {"\\pos,\"A\",\"アA\"", "ResultInt", "3"},
      {"\\copy,\"abcdef\",5,10", "ResultStr", "ef"},
      {"\\copy,\"日本語\",3,2", "ResultStr", "本"},
      {"\\trim,\" 　語 \"", "ResultStr", "　語"},
      {"\\code,0,\"表示\"\n\\code,1,ResultStr", "ResultStr", "表示"},
      {"\\fmt,\"%-3d|%0:.2x\",10", "ResultStr", "10 |0A"},
      {"\\fmt,\"%4.1s|\",\"日本\"", "ResultStr", "  日|"},
      {"\\fmt,\"%s\",7", "ResultStr", ""},
      {"\\div,\"/\",\"1/2/3\",a,b,c\n\\cal,n=0", "a+b+c", "123"},
      {"\\div,\",\",\"x,(y,z)\",a,b", "a+\"|\"+b", "x|(y,z)"},
      {"\\fint,missing*2,5", "ResultInt", "5"},
      {"\\fstr,\"12\"+3,\"none\"", "ResultStr", "123"},
      {"\\fexs,\"data\\HERE.txt\"", "ResultInt", "1"},
      {"\\fexs,\"data\\gone.txt\"", "ResultInt", "0"},
  });
}

}  // namespace
}  // namespace kel::test
