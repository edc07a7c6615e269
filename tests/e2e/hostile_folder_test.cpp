// Game folders built to harm the player's machine or to end the engine: each
// run ends in order (status 2 or 3, never a signal) and touches nothing
// outside the game folder.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"
#include "fixtures/temp_dir.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// "ERRORLOG.txt" shipped as a link to another file, and "SaveData" as a link
// to another folder: the log is written to a file of its own, and the back-up
// save removed at the end is not looked for through the link.
TEST(HostileFolder, LinksInTheGameFolderAreNeitherWrittenNorRemovedThrough) {
  TempDir game, elsewhere;
  const fs::path victim = elsewhere.Write("notes.txt", "precious");
  elsewhere.Write("BackUpSaveData.svd", "someone's backup");
  fs::create_symlink(victim, game.path() / "ERRORLOG.txt");
  fs::create_symlink(elsewhere.path(), game.path() / "SaveData");
  WriteStartupScript(game, "@@TOP\n\\cal,n=missing+1\n");
  RunResult r = RunGameHeadless(game, {"--frames", "10"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_EQ(elsewhere.Read("BackUpSaveData.svd"), "someone's backup");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game.path() / "ERRORLOG.txt")));
  EXPECT_NE(game.Read("ERRORLOG.txt").find(Sj("未定義の変数：missing")), std::string::npos);
}

// "s=s+s" in a loop: the text stops at its length limit with a script error
// (before, it grew until the allocation failed and the process aborted).
TEST(HostileFolder, ATextDoubledInALoopEndsInAScriptError) {
  TempDir game;
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,str,s\n\\cal,s=\"ab\"\n@@loop\n\\cal,s=s+s\n"
                     "\\jmp,@@loop\n");
  RunResult r = RunGameHeadless(game, {"--frames", "100"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("文字列が長すぎます：33554432"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kel::test
