// The dlg object's text input in headless runs, answered from --answers.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"

namespace kel::test {
namespace {

// Three dialogs use up five answers, because a refused answer makes the open dialog take the next
// one. The first refuses the 12-byte name and accepts 太郎, 4 bytes in CP932. The second runs with
// -7 and refuses the answer with the comma, then accepts a text far longer than 8 bytes. The third
// is cancelled.
TEST(TextDialogRun, AnswersFillTheDialogAndTheLimitIsChecked) {
  TempDir game;
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,int,ok(3)\n\\gvar,str,name(3)\n\\scp,dlg\n"
                     "\\t,\"名前\"\n\\l,8\n\\e\n\\cal,ok(0)=ResultInt,name(0)=ResultStr\n"
                     "\\l,-7\n\\e\n\\cal,ok(1)=ResultInt,name(1)=ResultStr\n"
                     "\\p,\"前の名前\"\n\\e\n\\cal,ok(2)=ResultInt,name(2)=ResultStr\n");
  // "山田太郎です" is 12 bytes, over the limit of 8; "a,b" has a comma.
  game.Write("answers.txt",
             "TextInput text 山田太郎です\nTextInput text 太郎\n"
             "TextInput text a,b\nTextInput text とても長い名前でも制限はありません\n"
             "TextInput cancel\n");
  RunResult r = RunGameHeadless(game, {"--answers", (game.path() / "answers.txt").string(),
                                       "--dump-vars", (game.path() / "vars.txt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string vars = game.Read("vars.txt");
  // A cancel stores 0 in ResultInt and leaves ResultStr empty; the text given to \p does not come
  // back.
  EXPECT_EQ(LinesStartingWith(vars, "g:ok["),
            (std::vector<std::string>{"g:ok[0]=1", "g:ok[1]=1", "g:ok[2]=0"}));
  EXPECT_EQ(LinesStartingWith(vars, "g:name["),
            (std::vector<std::string>{
                "g:name[0]=太郎", "g:name[1]=とても長い名前でも制限はありません", "g:name[2]="}));
}

// No --answers file is passed, so the run must stop with status 2 instead of waiting for input.
TEST(TextDialogRun, AnUnansweredDialogEndsTheRun) {
  TempDir game;
  WriteStartupScript(game, "@@TOP\n\\scp,dlg\n\\e\n");
  RunResult r = RunGameHeadless(game);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the dialog TextInput came up with no answer"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kel::test
