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
  std::string script =
      "@@TOP\n\\gvar,str,out(" + std::to_string(cases.size()) + "),a,b,c\n\\gvar,int,n\n" + setup;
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
    EXPECT_EQ(lines[i], "g:out[" + std::to_string(i) + "]=" + cases[i].expected) << cases[i].lines;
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

// The pattern commands run on the built-in regular-expression service.
TEST(StringCommandsRun, PatternCommands) {
  RunCases({
      {"\\bsub,\"s/(\\d+)/<$1>/g\",\"第1話と第22話\"", "ResultStr", "第<1>話と第<22>話"},
      {"\\btra,\"tr/ァ-ン/ぁ-ん/\",\"カタカナ\"", "ResultStr", "かたかな"},
      {"\\bsub,\"s/ソ/表/g\",\"ソ\\ソ\"", "ResultStr", "表\\表"},
      {"\\bsub,\"s/(/x/\",\"a(b\"", "ResultStr", "a(b"},
      {"\\bsub,\"s/z/x/\",\"abc\"", "ResultStr", "abc"},
      {"\\bmat,\"m/(\\w+)@(\\w+)/\",\"to: me@home\",a,b,c", "a+\"|\"+b+\"|\"+c", "me@home|me|home"},
      {"\\cal,a=\"x\",b=\"y\"\n\\bspl,\"m/(日)(本)/\",\"日本\",a", "a+\"|\"+b", "日本|y"},
      {"\\cal,a=\"kept\"\n\\bmat,\"m/z/\",\"abc\",a", "a", "kept"},
      {"\\cal,a=\"kept\"\n\\bmat,\"m/(/\",\"abc\",a", "a", "kept"},
      {"\\bmat,m/a/,\"abc\",a", "a", "kept"},  // no quotes: an empty pattern
  });
}

// Pattern rules of the replacement table (mode 1 puts the replacement in
// front of a matching line, 2 substitutes, 3 puts it in front of every piece
// of a split) on the lines that follow.
TEST(StringCommandsRun, ReplacementRulesWithPatterns) {
  struct Rule {
    const char* rule;   // the rep object's command
    const char* lines;  // text lines after it
    const char* n;      // the value of n at the end
  };
  const std::vector<Rule> rules = {
      {"\\a,\"s/^add (\\d+)/\\\\cal,n=n+$1/\",\"\",2", "add 5\nadd 10\nnothing", "15"},
      {"\\a,\"s/^ソ(\\d)/\\\\cal,n=n*10+$1/\",\"\",4", "ソ1\nソ2\nソ", "12"},
      {"\\a,\"m/^skip/\",\"//\",1", "skip \\cal,n=99\n\\cal,n=n+1", "1"},
      {"\\a,\"m/;/\",\"\\cal,n=n+\",3", "1;2;3", "6"},
      {"\\a,\"s/(/x/\",\"\",2", "\\cal,n=7", "7"},  // a bad rule changes nothing
  };
  for (const auto& r : rules) {
    TempDir game;
    WriteStartupScript(game, std::string("@@TOP\n\\gvar,int,n\n\\scp,rep\n") + r.rule +
                                 "\n\\scp\n" + r.lines + "\n");
    RunResult run = RunGameHeadless(game, {"--dump-vars", (game.path() / "vars.txt").string()});
    EXPECT_EQ(run.status, 0) << r.rule << ": " << run.err;
    EXPECT_EQ(LinesStartingWith(game.Read("vars.txt"), "g:n["),
              std::vector<std::string>{std::string("g:n[0]=") + r.n})
        << r.rule;
  }
}

}  // namespace
}  // namespace kel::test
