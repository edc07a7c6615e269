// Damaged or oversized game data, run as a game folder: whatever read the
// file says so in its own words (a script error with the position, the sound
// command's message, "FILEPACKERROR_Text" at start-up) and the run ends in
// order, status 3 or 2, never by a signal, within seconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "fixtures/game_run.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/pack_fixture.h"
#include "platform/disk_file_system.h"
#include "storage/file_pack.h"
#include "text/cp932.h"

namespace kel {
namespace {

using test::PackDamage;
using test::RunResult;
using test::Sj;
using test::TempDir;

// Script text as the pack holds it: CP932 with CR LF line ends.
std::string ScriptBytes(std::string_view utf8) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return Sj(crlf);
}

struct Case {
  const char* what;
  const char* damaged;  // the member damaged
  const char* startup;  // Startup.s (UTF-8)
  int status;
  const char* said;  // on standard error (UTF-8)
};

// The game's one pack holds Startup.s and the member to damage; the packs
// are packed so that a member's last bytes can stand outside the checksum.
// (No damage: the same game whole.)
void WriteGame(const TempDir& game, const Case& c, std::optional<PackDamage> damage) {
  std::vector<PackMember> members = {{"Startup.s", ScriptBytes(c.startup)}};
  if (std::string(c.damaged) == "Startup.s")  // lines that pack
    for (int i = 0; i < 100; ++i) members.front().bytes += ScriptBytes("// a comment line\n");
  // Enough bytes of a kind that packs, and a length that leaves bytes after
  // the last whole 8-byte block of the packed form.
  std::string body = std::string(c.damaged) == "Startup.s" ? ScriptBytes(c.startup) : "";
  if (std::string_view(c.damaged).ends_with(".ogg")) {
    // Zeros after the last page (a reader skips what is no page) let the
    // file's last bytes pack.
    body = test::MakeOgg({}) + std::string(4096, '\0');
  }
  if (body.empty() && std::string_view(c.damaged).ends_with(".s")) {
    body = ScriptBytes("@@x\n");  // a script to jump to or include
    for (int i = 0; i < 100; ++i) body += ScriptBytes("// comment " + std::to_string(i) + "\n");
  }
  if (body.empty())
    for (int i = 0; i < 200; ++i) body += "key" + std::to_string(i) + "=value\r\n";
  if (std::string(c.damaged) != "Startup.s") members.push_back({c.damaged, body});
  const auto pack = game.path() / "GameData" / "data0.pack";
  // Another length of the member until the damage takes.
  for (int pad = 0;; ++pad) {
    test::WritePackFile(pack, members, {true, false, false});
    if (!damage) break;
    platform::DiskFileSystem disk;
    const int i = TFilePack(disk, pack, false).IndexOf(c.damaged);
    ASSERT_GE(i, 0);
    if (test::DamagePackMember(pack, static_cast<size_t>(i), *damage)) break;
    ASSERT_LT(pad, 32);
    members.back().bytes += static_cast<char>(' ' + pad);
  }
  game.Write("GameData/mount.dat", "");
  game.Write("GameData/System/config.txt", "CRCCheck=1\r\n");  // the checksums are verified
}

TEST(DamagedData, ADamagedPackMemberIsReportedByWhatReadsIt) {
  const Case cases[] = {
      {"the start script", "Startup.s", "@@TOP\n", 3,
       "パッケージからの読み込みに失敗しました:Startup.s"},
      {"an include", "inc.s", "@@TOP\n@@@inc.s\n", 3,
       "パッケージからの読み込みに失敗しました:inc.s"},
      {"a jump to another file", "other.s", "@@TOP\n\\jmp,@@x,\"other.s\"\n", 3,
       "パッケージからの読み込みに失敗しました:other.s"},
      {"the game settings", "System\\etc\\Game.dat", "@@TOP\n", 2, "FILEPACKERROR_Text"},
      {"the player settings' defaults", "System\\etc\\Config.txt", "@@TOP\n", 2,
       "FILEPACKERROR_Text"},
      {"the icon", "system\\etc\\icon.ico", "@@TOP\n", 2, "FILEPACKERROR_Text"},
      {"the voice table", "system\\voice\\voicedata.dat", "@@TOP\n", 2,
       "FILEPACKERROR_Text"},
      {"the random table", "system\\etc\\RandomTable.dat", "@@TOP\n", 2,
       "FILEPACKERROR_Text"},
      {"music loaded by snd", "bgm\\a.ogg", "@@TOP\n\\scp,snd(0)\n\\l,\"bgm\\a.ogg\"\n", 3,
       "\\l：サウンドデータのロードに失敗：bgm\\a.ogg"},
      {"an effect loaded by dsnd", "se\\a.ogg",
       "@@TOP\n\\scp,dsnd(0)\n\\l,\"se\\a.ogg\"\n", 3,
       "\\l:サウンドデータのロードに失敗：se\\a.ogg"},
  };
  // Whole, the scripts and sounds run clean: what fails below is the damage.
  for (const Case& c : cases) {
    if (c.status != 3) continue;
    SCOPED_TRACE(std::string(c.what) + ", whole");
    TempDir game;
    WriteGame(game, c, std::nullopt);
    const RunResult r = test::RunKel({"run", "--headless", game.path().string()});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  for (PackDamage damage : {PackDamage::kBeyondTheEnd, PackDamage::kUnpackableTail}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (damage == PackDamage::kBeyondTheEnd ? ", beyond the end" : ", packed tail"));
      TempDir game;
      WriteGame(game, c, damage);
      const RunResult r = test::RunKel({"run", "--headless", game.path().string()});
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
      // Logged, not only said (before the mend the process aborted with
      // nothing in the log and the player's settings not written back).
      EXPECT_NE(game.Read("ERRORLOG.txt").find(Sj(c.said)), std::string::npos)
          << text::Cp932ToUtf8(game.Read("ERRORLOG.txt"));
      if (c.status == 3) {
        EXPECT_TRUE(game.Exists("GameData/System/config.txt.bak"));  // settings written back
        EXPECT_NE(r.err.find("[位置]:"), std::string::npos) << r.err;
      } else {
        EXPECT_NE(r.err.find(c.damaged), std::string::npos) << r.err;
      }
    }
  }
}

// Files far above the bound of their kind are refused by their size, before
// anything is read: a 30 GB sound costs nothing, and neither does a script of
// 6 GB. (Sparse files: no disk space is taken.)
TEST(DamagedData, FilesAboveTheirBoundAreRefusedUnread) {
  struct {
    const char* what;
    const char* file;
    uint64_t size;
    const char* script;
    const char* said;
  } cases[] = {
      {"a sound", "bgm/huge.ogg", uint64_t{30} << 30,
       "@@TOP\n\\scp,snd(0)\n\\l,\"bgm\\huge.ogg\"\n",
       "\\l：サウンドデータのロードに失敗：bgm\\huge.ogg"},
      {"an include", "huge.s", uint64_t{6} << 30, "@@TOP\n@@@huge.s\n",
       "ファイルが大きすぎます:huge.s"},
      {"a text file", "huge.txt", uint64_t{1} << 30,
       "@@TOP\n\\gvar,file,f\n\\scp,f\n\\l,\"huge.txt\"\n",
       "huge.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir game;
    test::WriteStartupScript(game, c.script);
    const auto big = game.Write(c.file, "");
    std::filesystem::resize_file(big, c.size);
    const RunResult r = test::RunGameHeadless(game);
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

// A line that quotes a command text of a megabyte puts a few hundred bytes
// into the log and on standard error, cut on a character boundary.
TEST(DamagedData, AnErrorLineQuotesAFewHundredBytesOfTheCommand) {
  TempDir game;
  std::string line = "\\nosuch,";
  while (line.size() < (size_t{1} << 20)) line += "あいう";
  test::WriteStartupScript(game, "@@TOP\n\\scp,math\n" + line + "\n");
  const RunResult r = test::RunGameHeadless(game);
  EXPECT_EQ(r.status, 3);
  EXPECT_LT(r.err.size(), 2000u);
  EXPECT_NE(r.err.find("未定義の命令：\\nosuch,あいう"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("…"), std::string::npos);
  const std::string log = game.Read("ERRORLOG.txt");
  EXPECT_LT(log.size(), 1000u);
}

}  // namespace
}  // namespace kel
