// Game folders built to harm the player's machine or to end the engine: each
// run ends in order (status 2 or 3, never a signal) and touches nothing
// outside the game folder.
#include <gtest/gtest.h>

#include "fixtures/game_run.h"
#include "fixtures/temp_dir.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// "ERRORLOG.txt" shipped as a link to another file: the log is written to a
// file of its own. "SaveData" shipped as a link to another folder: the start
// stops (no save folder), and nothing there is written or removed.
TEST(HostileFolder, LinksInTheGameFolderAreNeitherWrittenNorRemovedThrough) {
  TempDir game, elsewhere;
  const fs::path victim = elsewhere.Write("notes.txt", "precious");
  fs::create_symlink(victim, game.path() / "ERRORLOG.txt");
  WriteStartupScript(game, "@@TOP\n\\cal,n=missing+1\n");
  RunResult r = RunGameHeadless(game, {"--frames", "10"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game.path() / "ERRORLOG.txt")));
  EXPECT_NE(game.Read("ERRORLOG.txt").find(Sj("未定義の変数：missing")), std::string::npos);

  TempDir linked;
  elsewhere.Write("BackUpSaveData.svd", "someone's backup");
  fs::create_symlink(elsewhere.path(), linked.path() / "SaveData");
  WriteStartupScript(linked, "@@TOP\n\\svar,int,n\n\\scp,sdat\n\\s,\"notes.txt\"\n");
  r = RunGameHeadless(linked, {"--frames", "10"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("SaveDirectoryERROR"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_EQ(elsewhere.Read("BackUpSaveData.svd"), "someone's backup");
  EXPECT_FALSE(elsewhere.Exists("SystemData.dat"));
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

// Memory that runs out ends the run in order, never by a signal: in a
// command it is a script error (and the player's settings are written back),
// outside one (at start-up, reading the game's icon) kel stops with status 2
// and says why. The run gets an address space smaller than the file read, a
// sparse file that takes no disk, so the allocation fails at once and the
// machine's memory is never touched. AddressSanitizer reserves far more
// address space than such a limit, and its allocator ends the process instead
// of letting an allocation fail, so sanitizer builds cannot show this.
TEST(HostileFolder, MemoryRunningOutEndsTheRunInOrder) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "needs a build without AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "needs a build without AddressSanitizer";
#endif
#endif
  struct {
    const char* what;
    const char* file;  // 500 MiB, under the bound of game files
    const char* script;
    int status;
    const char* said;
  } cases[] = {
      {"a picture loaded by a command", "big.png", "@@TOP\n\\gvar,img,p\n\\scp,p\n\\l,\"big.png\"\n",
       3, "メモリが足りません：\\l"},
      {"the icon read at start-up", "System/etc/icon.ico", "@@TOP\n", 2,
       "kel: out of memory; stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game;
    WriteStartupScript(game, "@@TOP\n");
    game.Write("GameData/System/config.txt", "CRCCheck=0\r\n");
    const auto runLimited = [&] {
      // 384 MiB of address space (ulimit -v counts KiB).
      return RunProgram({"/bin/sh", "-c", "ulimit -v 393216 && exec \"$0\" \"$@\"", KEL_BINARY,
                         "run", "--headless", "--loose-scripts", game.path().string()});
    };
    RunResult r = runLimited();
    ASSERT_EQ(r.status, 0) << "the game does not run in that space: " << r.err;
    fs::remove(game.path() / "GameData/System/config.txt.bak");
    WriteStartupScript(game, c.script);
    fs::resize_file(game.Write(c.file, ""), uint64_t{500} << 20);
    r = runLimited();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    if (c.status == 3) {
      EXPECT_TRUE(game.Exists("GameData/System/config.txt.bak"));
    }
  }
}

}  // namespace
}  // namespace kel::test
