// Script objects in headless runs: the math, file, rep, path, tcp, ext and
// label-log command sets, \scp and \swap, the random table of a fresh
// process, file lookups through search folders into packs, and the messages
// of each command set byte for byte.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"
#include "fixtures/pack_fixture.h"
#include "text/cp932.h"

namespace kel::test {
namespace {

using Lines = std::vector<std::string>;

// Runs the script (lines after "@@TOP") and answers the dumped elements of
// the variables "out" and "outs".
struct Outcome {
  RunResult run;
  Lines out;
  std::string log;  // ERRORLOG.txt as UTF-8, empty when none was written
};

Outcome RunScript(const TempDir& game, std::string_view body) {
  WriteStartupScript(game, "@@TOP\n" + std::string(body));
  const auto dump = game.path() / "vars.txt";
  Outcome o;
  o.run = RunGameHeadless(game, {"--dump-vars", dump.string()});
  const std::string vars = ReadFileBytes(dump);
  o.out = LinesStartingWith(vars, "g:out");
  if (game.Exists("ERRORLOG.txt")) o.log = text::Cp932ToUtf8(game.Read("ERRORLOG.txt"));
  return o;
}

// A run that ended normally without logging anything and dumped these
// elements of "out" and "outs".
void ExpectCleanRun(const Outcome& o, const Lines& out) {
  EXPECT_EQ(o.run.status, 0) << o.run.err;
  EXPECT_EQ(o.log, "");
  EXPECT_EQ(o.out, out);
}

TEST(ObjectsRun, MathResults) {
  TempDir game;
  Outcome o = RunScript(game,
                        "\\gvar,int,out(14)\n"
                        "\\scp,math\n"
                        "\\sin,256,100\n\\cal,out(0)=ResultInt\n"
                        "\\cos,0,100\n\\cal,out(1)=ResultInt\n"
                        "\\tan,45,100\n\\cal,out(2)=ResultInt\n"
                        "\\atan,5,5\n\\cal,out(3)=ResultInt\n"
                        "\\atan,0,0\n\\cal,out(4)=ResultInt\n"
                        "\\atan,-3,-4\n\\cal,out(5)=ResultInt\n"
                        "\\sqr,46341\n\\cal,out(6)=ResultInt\n"
                        "\\sqrt,10\n\\cal,out(7)=ResultInt\n"
                        "\\pow,3,4\n\\cal,out(8)=ResultInt\n"
                        "\\abs,-9\n\\cal,out(9)=ResultInt\n"
                        "\\min,5,3,9,1\n\\cal,out(10)=ResultInt\n"
                        "\\max,7\n\\cal,out(11)=ResultInt\n"
                        "\\sin,-256,1000\n\\cal,out(12)=ResultInt\n"
                        "\\pow,2,-1\n\\cal,out(13)=ResultInt\n");
  ExpectCleanRun(
      o, Lines{"g:out[0]=100", "g:out[1]=-100", "g:out[2]=26", "g:out[3]=45", "g:out[4]=0",
               "g:out[5]=233", "g:out[6]=-2147479015", "g:out[7]=3", "g:out[8]=81", "g:out[9]=9",
               "g:out[10]=1", "g:out[11]=7", "g:out[12]=-1000", "g:out[13]=0"});
}

constexpr std::string_view kFiveDraws =
    "\\gvar,int,out(5),i\n"
    "\\scp,math\n"
    "\\for,i=0,i<5,i++\n"
    "  \\rnd,1000\n"
    "  \\cal,out(i)=ResultInt\n"
    "\\next\n";

TEST(ObjectsRun, RandomSequenceOfAFreshProcess) {
  const Lines expected = {"g:out[0]=906", "g:out[1]=502", "g:out[2]=309", "g:out[3]=958",
                          "g:out[4]=880"};
  for (int run = 0; run < 2; ++run) {  // every process starts the same table at its start
    TempDir game;
    Outcome o = RunScript(game, kFiveDraws);
    EXPECT_EQ(o.run.status, 0) << o.run.err;
    EXPECT_EQ(o.out, expected);
  }
}

TEST(ObjectsRun, RandomTableFileReplacesTheTable) {
  TempDir game;
  std::string table(4096, '\0');
  for (int i = 0; i < 1024; ++i) {
    const uint32_t v = static_cast<uint32_t>(i * 1001 + 7);
    for (int b = 0; b < 4; ++b)
      table[static_cast<size_t>(i * 4 + b)] = static_cast<char>(v >> (8 * b));
  }
  game.Write("system/etc/RandomTable.dat", table);
  Outcome o = RunScript(game, kFiveDraws);
  EXPECT_EQ(o.run.status, 0) << o.run.err;
  EXPECT_EQ(o.out,
            (Lines{"g:out[0]=8", "g:out[1]=9", "g:out[2]=10", "g:out[3]=11", "g:out[4]=12"}));
}

// A mounted pack holding "sub\data.txt" and "top.txt".
void WriteDataPack(const TempDir& game) {
  game.Write("GameData/mount.dat", "mount=\r\n");
  WritePackFile(game.path() / "GameData" / "data0.pack",
                {{"sub\\data.txt", "Name=Alice\r\nAge=42\r\nplain line\r\n"},
                 {"sub\\other.txt", "Name=Bob\r\n"},
                 {"top.txt", "x=1\n"}},
                {.index = true});
}

TEST(ObjectsRun, FileLookupsGoThroughSearchFoldersIntoPacks) {
  TempDir game;
  WriteDataPack(game);
  Outcome o = RunScript(game,
                        "\\gvar,int,out(6)\n\\gvar,str,outs(4)\n"
                        "\\gvar,file,f,g\n"
                        "\\scp,path\n\\a,\"sub\\\"\n"
                        "\\scp,f\n\\l,\"data.txt\"\n"
                        "\\c\n\\cal,out(0)=ResultInt\n"
                        "\\g,\"name\"\n\\cal,outs(0)=ResultStr\n"
                        "\\g,\"AGE\"\n\\cal,out(1)=ResultInt\n"
                        "\\gl,2\n\\cal,outs(1)=ResultStr,out(2)=ResultInt\n"
                        "\\gl,3\n\\cal,outs(2)=ResultStr,out(3)=ResultInt\n"
                        "\\gl,-1\n\\cal,outs(3)=ResultStr\n"
                        "\\scp,g\n\\l,\"top.txt\"\n"  // slot 15 "root" still finds bare names
                        "\\swap,f,g\n"
                        "\\scp,f\n\\g,\"x\"\n\\cal,out(4)=ResultInt\n"
                        "\\scp,g\n\\g,\"age\"\n\\cal,out(5)=ResultInt\n");
  ExpectCleanRun(
      o, Lines{"g:out[0]=3", "g:out[1]=42", "g:out[2]=0", "g:out[3]=0", "g:out[4]=1", "g:out[5]=42",
               "g:outs[0]=Alice", "g:outs[1]=plain line", "g:outs[2]=", "g:outs[3]="});
}

TEST(ObjectsRun, ReplacementsAndLinePrefixesDriveTheReader) {
  TempDir game;
  Outcome o = RunScript(game,
                        "\\gvar,int,out(2)\n"
                        "\\scp,rep\n"
                        "\\a,\"#inc\",\"\\cal,out(0)=out(0)+1\",0\n"
                        "#inc\n"
                        "#inc\n"
                        "\\nt,\"\\cal,out(1)=out(1)+10\"\n"
                        "\n"
                        "\n"
                        "\\nt,\"\"\n"
                        "\n"
                        "\\lk,1\n"
                        "\\scp\n"
                        "#inc\n"
                        "\\scp,rep\n\\lk,0\n"
                        "#inc\n");
  ExpectCleanRun(o, Lines{"g:out[0]=3", "g:out[1]=20"});
}

TEST(ObjectsRun, LabelLogs) {
  TempDir game;
  game.Write("img/a.txt", "k=1\n");
  game.Write("system/img.txt", "k=1\n");
  Outcome o = RunScript(game,
                        "\\gvar,int,out(7)\n\\gvar,file,f\n"
                        "\\scp,llog\n"
                        "\\g,\"never\"\n\\cal,out(0)=ResultInt\n"
                        "\\s,\"Key\",5\n\\g,\"KEY\"\n\\cal,out(1)=ResultInt\n"
                        "\\s,\"key\",3\n\\g,\"key\"\n\\cal,out(2)=ResultInt\n"
                        "\\cc\n\\g,\"key\"\n\\cal,out(3)=ResultInt\n"
                        "\\scp,flog\n\\a,\"IMG\\\"\n"
                        "\\scp,f\n\\l,\"img\\a.txt\"\n\\l,\"IMG\\A.txt\"\n\\l,\"system\\img.txt\"\n"
                        "\\scp,flog\n\\g,\"Img\\a.txt\"\n\\cal,out(4)=ResultInt\n"
                        "\\g,\"system\\img.txt\"\n\\cal,out(5)=ResultInt\n"
                        "\\lk,1\n\\scp,f\n\\l,\"img\\a.txt\"\n"
                        "\\scp,flog\n\\g,\"img\\a.txt\"\n\\cal,out(6)=ResultInt\n");
  ExpectCleanRun(o, Lines{"g:out[0]=-1", "g:out[1]=5", "g:out[2]=3", "g:out[3]=-1", "g:out[4]=2",
                          "g:out[5]=-1", "g:out[6]=2"});
}

std::string Repeat(std::string_view line, int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i) {
    for (char c : line) s += c == '#' ? std::to_string(i) : std::string(1, c);
    s += "\n";
  }
  return s;
}

TEST(ObjectsRun, MessagesOfEachCommandSet) {
  struct Case {
    const char* name;
    std::string body;
    Lines log;  // the error log, line by line
  };
  const Case cases[] = {
      {"file load",
       "\\gvar,file,f\n\\scp,f\n\\l,\"none.txt\"\n",
       {"[ERROR]:\\l:ファイルの読み込みに失敗：none.txt", "[位置]:Startup.s @@top(4行,13桁)"}},
      {"rep full",
       "\\scp,rep\n" + Repeat("\\a,\"s#\",\"s#\",0", 0, 65),
       {"[ERROR]:これ以上追加できません。:\\a", "[位置]:Startup.s @@top(67行,16桁)"}},
      {"rep slot",
       "\\scp,rep\n\\S,64,\"a\",\"b\",0\n",
       {"[ERROR]:範囲外を指定しました。:\\S", "[位置]:Startup.s @@top(3行,15桁)"}},
      {"path full",
       "\\scp,path\n" + Repeat("\\a,\"d#\\\"", 0, 16),
       {"[ERROR]:これ以上追加できません。: \\a", "[位置]:Startup.s @@top(18行,9桁)"}},
      {"path slot",
       "\\scp,path\n\\s,15,\"x\\\"\n",
       {"[ERROR]:範囲外を指定しました。: \\s", "[位置]:Startup.s @@top(3行,10桁)"}},
      {"scope",
       "\\gvar,int,x\n\\scp,x\n",
       {"[ERROR]:オブジェクト型以外の変数はスコープ出来ません：x",
        "[位置]:Startup.s @@top(3行,6桁)"}},
      {"swap kinds",
       "\\gvar,img,a\n\\gvar,btn,c\n\\swap,a,c\n",
       {"[ERROR]:オブジェクトのスワップに失敗しました:a/c", "[位置]:Startup.s @@top(4行,9桁)"}},
      {"swap values",
       "\\gvar,img,a\n\\swap,1,a\n",
       {"[ERROR]:オブジェクト型を渡してください:1",
        "[ERROR]:オブジェクトのスワップに失敗しました:1/a", "[位置]:Startup.s @@top(3行,9桁)"}},
      {"undefined",
       "\\gvar,img,bg(2)\n\\scp,sys,bg(1),math,tcp,NULL\n\\zz,1\n",
       {"[ERROR]:未定義の命令です：(sys)/\\zz", "[ERROR]:未定義の命令：\\zz,1",
        "[ERROR]:未定義の命令：\\zz,1", "[ERROR]:未定義の命令：\\zz,1",
        "[位置]:Startup.s @@top(4行,5桁)"}},
  };
  for (const Case& c : cases) {
    TempDir game;
    Outcome o = RunScript(game, c.body);
    EXPECT_EQ(o.run.status, 3) << c.name;
    std::string expected;
    for (const auto& l : c.log) expected += l + "\r\n";
    EXPECT_EQ(o.log, expected) << c.name;
  }
}

TEST(ObjectsRun, LocalObjectsGoWithTheirSubroutineLevel) {
  TempDir game;
  Outcome o = RunScript(game,
                        "\\gvar,int,out(2)\n"
                        "\\sub,@@make,self\n"
                        "\\gvar,file,t\n"  // "t,0" is free again
                        "\\vexs,t\n\\cal,out(1)=ResultInt\n"
                        "\\jmp,@@done\n"
                        "@@make\n"
                        "\\var,img,t\n"
                        "\\vexs,t\n\\cal,out(0)=ResultInt\n"
                        "\\ret\n"
                        "@@done\n");
  ExpectCleanRun(o, Lines{"g:out[0]=3", "g:out[1]=2"});
}

TEST(ObjectsRun, NothingIsReportedWithAnEmptyScopeOrForTcpAndExt) {
  TempDir game;
  Outcome o = RunScript(game,
                        "\\gvar,int,out(1)\n"
                        "\\nonsense,1\n"
                        "\\scp\n\\nonsense,2\n"
                        "\\scp,tcp\n\\open,\"host\",80\n\\x\n"
                        "\\scp,ext\n\\i\n\\s,\"text\"\n"
                        "\\cal,out(0)=1\n");
  ExpectCleanRun(o, Lines{"g:out[0]=1"});
}

}  // namespace
}  // namespace kel::test
