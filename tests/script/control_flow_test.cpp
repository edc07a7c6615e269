/*
 * Runs short scripts and judges them by what they leave behind: the values of their variables and
 * the error messages. Many cases go through RunFlowCases, which puts a body behind common
 * declarations and reads the string variable log, to which commands append as they run. Tests that
 * need a second file, separate steps or the run stack drive ScriptRun and its script directly.
 */
#include <gtest/gtest.h>

#include "script/script_runner.h"

namespace kel {
namespace {

using test::ScriptRun;
using List = std::vector<std::string>;

// Both results are compared in full, so an empty message list asserts that the script ran without
// an error.
struct FlowCase {
  const char* name;
  const char* body;      // lines after "@@TOP" and the declarations
  const char* log;       // expected value of the string variable log
  List messages;         // expected "[ERROR]:" messages
};

// Each case appends to the string variable log; the result shows which
// commands ran.
void RunFlowCases(const std::vector<FlowCase>& cases) {
  for (const auto& c : cases) {
    // A new run for each case, so no variable carries over. The integers start at 0, which the
    // loops without a start value rely on.
    ScriptRun run(std::string("@@TOP\n\\gvar,str,log\n\\gvar,int,x,i,j\n") + c.body + "\n");
    run.Run();
    EXPECT_EQ(run.Str("log"), c.log) << c.name;
    EXPECT_EQ(run.Messages(), c.messages) << c.name;
  }
}

// A condition of 1 runs the first branch and 0 the else branch, but 2 runs neither, so it is no
// plain test for non-zero. \then turns the first branch on again after an \else. \fi, \end and
// \next can each close an \if. A condition that is a string is an error.
TEST(ControlFlow, IfThenElse) {
  RunFlowCases({
      {"true", "\\cal,x=1\n\\if,x==1\n\\cal,log=log+\"a\"\n\\else\n\\cal,log=log+\"b\"\n\\fi", "a",
       {}},
      {"two runs neither branch", "\\cal,x=2\n\\if,x\n\\cal,log=log+\"a\"\n\\else\n"
       "\\cal,log=log+\"b\"\n\\fi\n\\cal,log=log+\"c\"", "c", {}},
      {"zero runs else", "\\if,0\n\\cal,log=log+\"a\"\n\\else\n\\cal,log=log+\"b\"\n\\end", "b",
       {}},
      {"then recomputes", "\\if,1\n\\else\n\\cal,log=log+\"a\"\n\\then\n\\cal,log=log+\"b\"\n\\next",
       "b", {}},
      {"one line", "\\if,1 \\cal,log=\"a\" \\else \\cal,log=\"b\" \\fi", "a", {}},
      {"nested skipped", "\\if,0\n\\if,1\n\\cal,log=log+\"a\"\n\\else\n\\cal,log=log+\"b\"\n\\fi\n"
       "\\else\n\\cal,log=log+\"c\"\n\\fi", "c", {}},
      {"string condition", "\\if,\"1\"\n\\cal,log=\"a\"\n\\fi", "",
       {"if：評価式が間違っています：\"1\""}},
      {"closer without block", "\\fi", "",
       {"\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません"}},
      {"closer on failed if", "\\if,\"1\"\n", "", {"if：評価式が間違っています：\"1\""}},
      {"else without if", "\\else", "", {"\\else：対となる\\if,\\caseがみつかりません"}},
      {"then without if", "\\then", "", {"\\else：\\if～\\fiの中でしか使用できません"}},
  });
}

// One argument is the condition alone, and none makes an endless loop. In "counted" the passes log
// 0, 1 and 2, and i is 3 afterwards, hence 012/3. \cnt still runs the step: at i = 2 the log is
// skipped and i goes on to 3. Both \brk and \cnt work from inside an \if within the loop.
TEST(ControlFlow, ForLoops) {
  RunFlowCases({
      {"counted", "\\for,i=0,i<3,i++\n\\cal,log=log+i\n\\next\n\\cal,log=log+\"/\"+i", "012/3",
       {}},
      {"condition only", "\\for,i<2\n\\cal,log=log+i,i=i+1\n\\next", "01", {}},
      {"endless with brk", "\\for\n\\cal,i=i+1\n\\if,i==4\n\\brk\n\\fi\n\\cal,log=log+i\n\\next\n"
       "\\cal,log=log+\"|\"", "123|", {}},
      {"cnt skips the rest of a pass", "\\for,i=0,i<4,i++\n\\if,i==2\n\\cnt\n\\fi\n"
       "\\cal,log=log+i\n\\next", "013", {}},
      {"false at once", "\\for,i=5,i<3,i++\n\\cal,log=log+\"x\"\n\\next", "", {}},
      {"nested", "\\for,i=0,i<2,i++\n\\for,j=0,j<2,j++\n\\cal,log=log+i+j\n\\next\n\\next",
       "00011011", {}},
      {"fi closes a for", "\\for,i=0,i<2,i++\n\\cal,log=log+i\n\\fi", "01", {}},
      {"too many arguments", "\\for,1,2,3,4\n\\cal,log=\"x\"\n\\next", "",
       {"\\for：引数の設定に誤りがあります。"}},
      {"brk outside", "\\brk", "", {"\\brkは\\for～\\nextの中でしか使用できません"}},
      {"cnt outside", "\\cnt", "", {"\\cntは\\for～\\nextの中でしか使用できません"}},
  });
}

// Sections do not exclude one another: the value 2 matches "1,2" and then "2", which gives ab. The
// else part runs if no section matched. An \ans needs a \case around it; an \if does not do.
TEST(ControlFlow, CaseAndAns) {
  RunFlowCases({
      {"every matching section runs", "\\case,2\n\\ans,1,2\n\\cal,log=log+\"a\"\n\\ans,2\n"
       "\\cal,log=log+\"b\"\n\\ans,3\n\\cal,log=log+\"c\"\n\\else\n\\cal,log=log+\"d\"\n\\end",
       "ab", {}},
      {"else when nothing matched", "\\case,5\n\\ans,1\n\\cal,log=log+\"a\"\n\\else\n"
       "\\cal,log=log+\"d\"\n\\end", "d", {}},
      {"texts ignore case", "\\case,\"a\"\n\\ans,\"A\"\n\\cal,log=\"match\"\n\\end", "match", {}},
      {"no value", "\\case\n", "", {"\\case：引数の設定に誤りがあります。"}},
      {"ans outside", "\\ans,1", "", {"\\ans：対応する\\caseが見つかりません"}},
      {"ans in an if", "\\if,1\n\\ans,1\n\\fi", "", {"\\ans：対応する\\caseが見つかりません"}},
  });
}

// In "deep" four blocks open and four closers follow, of differing kinds, so skipping has to keep
// count of the depth. A label in a skipped block is no error, unlike one in a running block.
TEST(ControlFlow, SkippedBlocksOnlyCountBlocks) {
  RunFlowCases({
      // Nothing inside is evaluated: the undeclared names give no message.
      {"deep", "\\if,0\n\\if,nope1\n\\for,nope2\n\\case,nope3\n\\ans,nope4\n\\cal,log=\"x\"\n"
       "\\next\n\\end\n\\fi\n\\fi\n\\cal,log=log+\"done\"", "done", {}},
      {"jumps and labels ignored", "\\if,0\n\\jmp,@@nowhere\n\\sub,@@nowhere\n@@inside\n"
       "\\go,@@nowhere\n\\fi\n\\cal,log=\"after\"", "after", {}},
      {"unknown command ignored", "\\if,0\n\\what,ever\n\\fi\n\\cal,log=\"ok\"", "ok", {}},
  });
}

// Labels are found whatever their case, and may be given bare, quoted or through a variable. With
// a blank in front the argument is evaluated as an expression, so @@a is reported as an undeclared
// variable before the jump itself fails.
TEST(Jumps, LabelsAndJumpArguments) {
  RunFlowCases({
      {"case of label", "\\jmp,@@A\n\\cal,log=\"skipped\"\n@@a\n\\cal,log=log+\"a\"", "a", {}},
      {"quoted label", "\\jmp,\"@@a\"\n\\cal,log=\"skipped\"\n@@a\n\\cal,log=log+\"a\"", "a", {}},
      {"label from a variable", "\\gvar,str,where\n\\cal,where=\"@@\"+\"b\"\n\\jmp,where\n"
       "\\cal,log=\"skipped\"\n@@b\n\\cal,log=\"b\"", "b", {}},
      {"blank before the label", "\\jmp, @@a\n@@a", "",
       {"未定義の変数：@@a", "計算中エラーが発生しました", "\\jmp：ジャンプ先が見つかりません： @@a:"}},
      {"unknown label", "\\jmp,@@none,self", "",
       {"\\jmp：ジャンプ先が見つかりません：@@none:self"}},
      {"go to unknown file", "\\go,@@a,\"nofile.s\"", "",
       {"\\go：ジャンプ先が見つかりません：@@a:\"nofile.s\""}},
      {"label line in a block", "\\if,1\n@@in\n\\cal,log=\"no\"\n\\fi", "",
       {"\\if～\\fi/\\for～\\next間にラベルを設置しないでください"}},
  });
}

TEST(Jumps, SubroutineParameters) {
  // Parameters are numbered from 0 after the label and the file: 1+2, an empty one, x and abc.
  ScriptRun run(
      "@@TOP\n\\gvar,int,x,count,p0,p2\n\\gvar,str,s0,s1,s2,s3\n\\cal,x=5\n"
      "\\sub,@@f,self,1+2,,x,abc\n\\cal,count=count+10\n"
      "@@f\n\\cal,count=ParamCount,p0=ParamInt(0),p2=ParamInt(2),s0=ParamStr(0),"
      "s1=ParamStr(1),s2=ParamStr(2),s3=ParamStr(3)\n\\cal,ParamCount=1\n\\ret\n");
  run.Run();
  // The empty parameter counts too. 14 would mean that the subroutine had returned to its caller.
  EXPECT_EQ(run.Int("count"), 4);  // the failed assignment halts before the return
  EXPECT_EQ(run.Int("p0"), 3);
  // The same argument gives 3 as a number and 12 as a string, where + joins the two digits.
  EXPECT_EQ(run.Str("s0"), "12");
  EXPECT_EQ(run.Str("s1"), "");
  EXPECT_EQ(run.Int("p2"), 5);
  EXPECT_EQ(run.Str("s2"), "5");
  EXPECT_EQ(run.Str("s3"), "abc");  // an undeclared name: its text, no message
  // The parameters are read-only for the script.
  EXPECT_EQ(run.Messages(), (List{"変数に書き込みロックがかかっています:ParamCount",
                                         "計算中エラーが発生しました", "計算に失敗しました：ParamCount=1"}));
}

// \jmp keeps the way back, while \go drops it and leaves \ret without a caller. A \var inside a
// subroutine is a separate variable: v logs 2 there and 1 again after the return. \ret,@@x returns
// to the call made from @@x, passing over the one made from @@y, so y is not logged.
TEST(Jumps, SubroutinesReturnAndDropTheirLocals) {
  RunFlowCases({
      {"jmp inside a sub keeps the frame",
       "\\sub,@@f\n\\cal,log=log+\"r\"\n\\jmp,@@end\n@@f\n\\cal,log=log+\"f\"\n\\jmp,@@g\n"
       "@@g\n\\cal,log=log+\"g\"\n\\ret\n@@end", "fgr", {}},
      {"go inside a sub discards it", "\\sub,@@f\n@@f\n\\go,@@g\n@@g\n\\ret", "",
       {"\\ret : 対となる\\subが見つかりません : "}},
      {"locals of a level", "\\var,int,v\n\\cal,v=1\n\\sub,@@f\n\\cal,log=log+v\n\\jmp,@@end\n"
       "@@f\n\\var,int,v\n\\cal,v=2,log=log+v\n\\ret\n@@end", "21", {}},
      {"ret to the call made from a named label",
       "\\sub,@@x\n\\cal,log=log+\"top\"\n\\jmp,@@end\n@@x\n\\sub,@@y\n\\cal,log=log+\"x\"\n\\ret\n"
       "@@y\n\\sub,@@z\n\\cal,log=log+\"y\"\n@@z\n\\ret,@@x\n@@end", "xtop", {}},
      {"ret without sub", "\\ret,@@nope", "", {"\\ret : 対となる\\subが見つかりません : @@nope"}},
      {"sub to unknown label", "\\sub,@@none", "", {"\\sub：不明なファイル名かラベル：@@none:"}},
  });
}

TEST(Jumps, AcrossFilesAndSelfFile) {
  ScriptRun run(
      "@@TOP\n\\gvar,str,log,name,path\n\\sub,@@lib,\"sub\\lib.s\"\n"
      "\\cal,log=log+\"back\",name=name+\"/\"+SelfFileName\n");
  // The file is created with a forward slash but called with a backslash, so the script's path has
  // to be translated to find it.
  run.folder.Script("sub/lib.s", "@@lib\n\\cal,log=log+\"lib\",name=SelfFileName,path=SelfFilePath\n\\ret\n");
  run.Run();
  EXPECT_TRUE(run.Messages().empty()) << run.Messages()[0];
  EXPECT_EQ(run.Str("log"), "libback");
  // SelfFileName follows the running file: the library's name inside the call, the caller's after
  // the return.
  EXPECT_EQ(run.Str("name"), "sub\\lib.s/Startup.s");
  EXPECT_EQ(run.Str("path"), "sub\\");
  EXPECT_EQ(run.script.Reader().ScriptName(), "Startup.s");
}

TEST(Jumps, RetWhoseCallerIsGoneReportsIt) {
  ScriptRun run("@@TOP\n\\gvar,int,n\n\\sub,@@lib,\"lib.s\"\n\\cal,n=99\n");
  run.folder.Script("lib.s", "@@lib\n\\cal,n=1\n\\ret\n");
  run.script.Init();
  run.script.StartGame("Startup.s");
  run.script.Step(25, true);  // runs into the subroutine and returns
  ASSERT_EQ(run.Int("n"), 99);
  // Call again, but remove the caller's file before the return.
  run.script.ExecuteText("\\jmp,\"@@TOP\"");
  // The new text sets n to 2, which tells the second call from the first.
  run.folder.Script("lib.s", "@@lib\n\\cal,n=2\n\\wait_here\n\\ret\n");
  ASSERT_TRUE(std::filesystem::remove(run.folder.dir().path() / "Startup.s"));
  run.Ticks(5);
  // A return that succeeded would have set n to 99 again.
  EXPECT_EQ(run.Int("n"), 2);
  EXPECT_EQ(run.Messages(), (List{"\\ret : 戻り先が見つかりません : Startup.s:@@top"}));
  // With nowhere to return to, the script ends instead of keeping a leftover entry.
  EXPECT_TRUE(run.script.RunStack.empty());
}

TEST(Jumps, RecursionIsBoundedWithAMessage) {
  ScriptRun run("@@TOP\n\\gvar,int,depth\n@@f\n\\cal,depth=depth+1\n\\sub,@@f\n");
  run.Run(100000);
  // The first pass through @@f is reached by running on from @@TOP, not by a call, so the body
  // runs once more than the number of calls allowed.
  EXPECT_EQ(run.Int("depth"), TKelScript::kMaxSubroutineDepth + 1);
  EXPECT_EQ(run.Messages(), (List{"\\sub：サブルーチンの呼び出しが深すぎます：@@f"}));
}

TEST(Jumps, LoopWithoutALabelEndsInsteadOfStaying) {
  ScriptRun run;
  run.script.Init();
  run.script.ExecuteText("\\gvar,int,i\\for,i=0,i<3,i++\\next");
  EXPECT_TRUE(run.script.RunStack.empty());
  // The step i++ has run once by the time the missing place to return to is noticed.
  EXPECT_EQ(run.Int("i"), 1);
  EXPECT_EQ(run.Messages(), (List{"\\next：ループの戻り先が見つかりません："}));
}

// In "shapes" a was not assigned and adds 0 to the log. \vexs puts 3 in ResultInt for a \var, 1
// for a \svar, 2 for ResultInt itself and 0 for an unknown name. In "del" the script's own
// variable goes but ResultInt stays, hence 02. A failed assignment in \cal does not stop the later
// ones in the same command.
TEST(Declarations, VarGvarSvarDelVexsCal) {
  RunFlowCases({
      {"shapes", "\\var,int,a,b(3),c(2,5)\n\\cal,c(1,4)=7,b(2)=3,log=log+c(1,4)+b(2)+a", "730",
       {}},
      {"no names", "\\var,int", "", {"指定されたオブジェクトは生成出来ません：int"}},
      {"unknown type", "\\var,Float,x", "", {"指定されたオブジェクトは生成出来ません：float"}},
      {"svar of an object type", "\\svar,img,pic", "",
       {"指定されたオブジェクトは生成出来ません：img"}},
      {"redeclaring is silent", "\\gvar,int,x\n\\var,str,x\n\\cal,x=4,log=log+x", "4", {}},
      {"vexs", "\\var,int,loc\n\\svar,int,sys1\n\\vexs,ResultInt\n\\cal,log=log+ResultInt\n"
       "\\vexs,loc\n\\cal,log=log+ResultInt\n\\vexs,sys1\n\\cal,log=log+ResultInt\n"
       "\\vexs,nothing\n\\cal,log=log+ResultInt", "2310", {}},
      {"del", "\\gvar,int,gone\n\\del,gone,ResultInt,nothing\n\\vexs,gone\n"
       "\\cal,log=log+ResultInt\n\\vexs,ResultInt\n\\cal,log=log+ResultInt", "02", {}},
      {"cal goes on after a failure", "\\cal,nope=1,log=\"second\"", "second",
       {"計算中エラーが発生しました", "計算に失敗しました：nope=1"}},
      {"reading an undeclared name", "\\cal,log=nope", "",
       {"未定義の変数：nope", "計算中エラーが発生しました", "計算に失敗しました：log=nope"}},
      {"cal empty argument", "\\cal,,log=\"b\"", "b", {"計算に失敗しました："}},
      {"ignored debugging commands", "\\ddlg,1\n\\dbrk\n\\dout,x\n\\cal,log=\"ok\"", "ok", {}},
      {"predeclared", "\\cal,log=_QuickSaveFilename+_SelectSaveFilename+_BackUpSaveFilename",
       "QuickSaveData.svdSelectSaveData.svdBackUpSaveData.svd", {}},
  });
}

}  // namespace
}  // namespace kel
