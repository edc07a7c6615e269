// The author's pack tools through the kel command: pack, ls, unpack, verify
// and new.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/pack_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "storage/file_pack.h"
#include "storage/game_files.h"
#include "storage/system_config.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

// The names mix upper and lower case, subfolders and kanji, and one file is empty. The 3000 equal
// bytes give --compress something to shrink.
void FillSource(const TempDir& dir) {
  dir.Write("src/Startup.s", "@@TOP\r\n");
  dir.Write("src/System/etc/Game.dat", "GameTitle=x\r\n");
  dir.Write("src/背景/空.PNG", std::string(3000, 'p'));
  dir.Write("src/empty.txt", "");
}

// One pack is checked three ways: by its listing, by the engine's own reader and by unpacking. All
// three options are on, so each reader has to undo them.
TEST(ToolsPack, PackListUnpackRoundTrip) {
  TempDir dir;
  FillSource(dir);
  RunResult r = RunKel({"pack", (dir.path() / "src").string(), (dir.path() / "a.pack").string(),
                        "--hash", "--compress", "--scramble"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.Exists("a.hash"));
  r = RunKel({"ls", (dir.path() / "a.pack").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Members are listed in sorted order under lower-case names with backslashes, so src/背景/空.PNG
  // appears as 背景\空.png.
  EXPECT_EQ(r.out, "empty.txt\nstartup.s\nsystem\\etc\\game.dat\n背景\\空.png\n");

  // The engine finds the members through the index, in CP932.
  platform::DiskFileSystem disk;
  // The reader gets the common path "a" without an extension, which stands for a.pack and a.hash
  // together. A null Index() would mean that the lookup below does not go through the hash file.
  THashFilePack pack(disk, dir.path() / "a", true);
  ASSERT_NE(pack.Index(), nullptr);
  auto sky = pack.Read(Sj("背景\\空.png"));
  ASSERT_TRUE(sky.has_value());
  EXPECT_EQ(sky->View(), std::string(3000, 'p'));

  r = RunKel({"unpack", (dir.path() / "a.pack").string(), (dir.path() / "out").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // Unpacking uses the stored lower-case names, so 空.PNG comes back as 空.png and Game.dat as
  // game.dat.
  EXPECT_EQ(dir.Read("out/背景/空.png"), std::string(3000, 'p'));
  EXPECT_EQ(dir.Read("out/system/etc/game.dat"), "GameTitle=x\r\n");
  EXPECT_TRUE(dir.Exists("out/empty.txt"));
}

// Two packs of the same content must be equal byte for byte, index included. The outputs have
// different names, so a pack must not record its own file name either.
TEST(ToolsPack, SameFolderSameBytes) {
  TempDir dir;
  FillSource(dir);
  ASSERT_EQ(RunKel({"pack", (dir.path() / "src").string(), (dir.path() / "1.pack").string(),
                    "--hash", "--compress"}).status, 0);
  // Touch the files: time stamps and creation order must not matter.
  fs::last_write_time(dir.path() / "src/Startup.s", fs::file_time_type::clock::now());
  fs::remove(dir.path() / "src/empty.txt");
  dir.Write("src/empty.txt", "");
  ASSERT_EQ(RunKel({"pack", (dir.path() / "src").string(), (dir.path() / "2.pack").string(),
                    "--hash", "--compress"}).status, 0);
  EXPECT_EQ(dir.Read("1.pack"), dir.Read("2.pack"));
  EXPECT_EQ(dir.Read("1.hash"), dir.Read("2.hash"));
}

// A.txt and a.TXT both become a.txt inside a pack. The case needs a disk that tells upper from
// lower case, since otherwise the second write would replace the first file.
TEST(ToolsPack, PackErrors) {
  TempDir dir;
  dir.Write("src/A.txt", "1");
  dir.Write("src/a.TXT", "2");
  RunResult r = RunKel({"pack", (dir.path() / "src").string(), (dir.path() / "x.pack").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("same member name"), std::string::npos) << r.err;
  // The name clash must leave no pack behind.
  EXPECT_FALSE(dir.Exists("x.pack"));
  r = RunKel({"pack", (dir.path() / "nothing").string(), (dir.path() / "x.pack").string()});
  EXPECT_EQ(r.status, 2);
  // These command lines lack an argument or carry an unknown option, which gives status 1; status
  // 2 is for work that was started and failed.
  for (std::vector<std::string> usage : {std::vector<std::string>{"pack"}, {"pack", "only-one"},
                                         {"unpack", "x"}, {"ls"}, {"verify"}, {"new"},
                                         {"pack", "a", "b", "--bogus"}})
    EXPECT_EQ(RunKel(usage).status, 1) << usage[0];
}

// The big member is 17 MiB, enough for progress to be reported up to 100% on the error stream. The
// one-byte pack must print nothing there at all.
TEST(ToolsPack, ProgressForLargePacks) {
  TempDir dir;
  dir.Write("src/big.bin", std::string(17u << 20, 'b'));
  RunResult r = RunKel({"pack", (dir.path() / "src").string(), (dir.path() / "b.pack").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("100%"), std::string::npos) << r.err;
  dir.Write("small/s.txt", "s");
  r = RunKel({"pack", (dir.path() / "small").string(), (dir.path() / "s.pack").string()});
  EXPECT_EQ(r.err, "");
}

TEST(ToolsPack, UnpackRefusesNamesOutsideItsFolder) {
  for (std::string bad : {"..\\evil.txt", "sub\\..\\..\\evil.txt", "\\evil.txt", "c:\\evil.txt",
                          "sub/../../evil.txt"}) {
    TempDir dir;
    WritePackFile(dir.path() / "bad.pack", {{"good.txt", "g"}, {bad, "evil"}});
    RunResult r = RunKel({"unpack", (dir.path() / "bad.pack").string(),
                          (dir.path() / "out" / "in").string()});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
    // good.txt comes first in the pack, so its absence shows that all names are checked before the
    // first file is written.
    EXPECT_FALSE(dir.Exists("out/in/good.txt")) << "nothing is written";
    EXPECT_FALSE(dir.Exists("out/evil.txt"));
    EXPECT_FALSE(dir.Exists("evil.txt"));
  }
}

// Members that would land on one file: the same name twice, names that
// differ after a NUL behind a lead byte, and a name of raw bytes equal to
// another's disk name ("\xE3\x81\x82" is not CP932, so it stays as it is,
// which is the UTF-8 of "\x82\xA0"). None is unpacked over another.
TEST(ToolsPack, UnpackRefusesMembersThatWouldReplaceEachOther) {
  // The explicit length 6 keeps the bytes after the NUL in the string. same.txu is as long as
  // same.txt, so the stored name can be changed in place after the pack is written.
  struct {
    const char* what;
    std::string first, second;
    std::string renamed;  // the second's name as the pack stores it, when set
  } cases[] = {
      {"one name twice", "same.txt", "same.txu", "same.txt"},
      {"NUL after a lead byte", std::string("a\x81\0one", 6), std::string("a\x81\0two", 6), ""},
      {"raw bytes and a character", "\xE3\x81\x82", "\x82\xA0", ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path pack =
        WritePackFile(dir.path() / "p.pack", {{c.first, "first"}, {c.second, "second"}});
    // The fixture is given two different names and the clash is made afterwards, in member 1, the
    // second one.
    if (!c.renamed.empty()) RenamePackMember(pack, 1, c.renamed);
    RunResult r = RunKel({"unpack", pack.string(), (dir.path() / "out").string()});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << c.what << ": " << r.err;
    // Not even the target folder may exist, so the refusal has to come before it is created.
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.what << ": nothing is written";
  }
}

// Each step damages a fresh copy of one good pack in a single place and expects verify to name
// what is hit: a member, the pack as a whole or the index.
TEST(ToolsPack, VerifyNamesTheDamage) {
  TempDir dir;
  auto file = WritePackFile(dir.path() / "v.pack",
                            {{"a.txt", "aaaaaaaaaaaaaaaa"}, {"b.bin", std::string(4000, 'q')}},
                            {true, true, true});
  RunResult r = RunKel({"verify", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string good = ReadFileBytes(file);
  platform::DiskFileSystem disk;
  TFilePack probe(disk, file, true);
  // The footer is the last 28 bytes. Its final 8, from byte 20 on, hold the offset of the
  // directory, which the steps below read and overwrite.
  const size_t footer = good.size() - 28;

  // The pack file is overwritten on every call, so damage from an earlier step does not carry over
  // as long as the bytes start from good.
  auto verifyWith = [&](std::string bytes) {
    WriteFileBytes(file, bytes);
    return RunKel({"verify", file.string()});
  };
  std::string b = good;
  // One bit changes in the fourth stored byte of b.bin. The report must name that member and leave
  // the intact a.txt out.
  b[static_cast<size_t>(probe.Record(1).offset) + 3] ^= 1;
  r = verifyWith(b);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("b.bin"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("a.txt"), std::string::npos) << r.err;

  // A member whose bytes lie past the end of the file.
  b = good;
  int64_t far = static_cast<int64_t>(good.size());
  int64_t dirOffset;
  std::memcpy(&dirOffset, good.data() + footer + 20, 8);
  // The record of a.txt is the first in the directory: two bytes, the five of the name, then the
  // offset, which makes 7 bytes to skip. The new value is the file size, the first position past
  // the end.
  std::memcpy(b.data() + dirOffset + 2 + 5, &far, 8);  // record of "a.txt" (name of 5 bytes)
  r = verifyWith(b);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("a.txt"), std::string::npos) << r.err;

  // Not a pack; a directory outside the file; a missing file.
  r = verifyWith("just some text, not a pack at all.........");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  b = good;
  // Now the directory offset itself points to the end of the file, so no member can be listed and
  // the pack as a whole is reported.
  std::memcpy(b.data() + footer + 20, &far, 8);
  r = verifyWith(b);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
  EXPECT_NE(RunKel({"verify", (dir.path() / "none.pack").string()}).status, 0);

  // An index that names the wrong member.
  WriteFileBytes(file, good);
  // The index holds the right names in swapped order, so each position names the other member. The
  // good pack is written back first, so that only the index is wrong.
  WriteFileBytes(dir.path() / "v.hash",
                 WriteIndexToMemory({{"b.bin", ""}, {"a.txt", ""}}).View());
  r = RunKel({"verify", file.string()});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("index"), std::string::npos) << r.err;
}

// Members the engine can never find, and names kel unpack refuses, are
// reported (status 2), each by name; a pack of findable names passes.
TEST(ToolsPack, VerifyNamesMembersTheEngineCannotFindOrUnpackRefuses) {
  struct {
    const char* what;
    std::string stored;  // the second member's name as the pack holds it
    bool index;          // an index beside the pack, naming only the first member
    const char* said;
  } cases[] = {
      {"upper case", "B.txt", false, "unreachable member B.txt: upper-case letters"},
      {"the same name twice", "a.txt", false, "unreachable member a.txt: an earlier member"},
      {"a leading separator", "\\.txt", false, "unreachable member \\.txt: its name is no game name"},
      {"a dot-dot part", "..\\x", false, "kel unpack refuses it"},
      {"left out of the index", "b.txt", true, "unreachable member b.txt: the index beside the pack"},
      {"NUL after a lead byte", std::string("\x81\0.txt", 6), false, "kel unpack refuses it"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // The placeholder has exactly as many bytes as the wanted name, so renaming leaves every
    // offset in the pack as it was.
    const std::string placeholder(c.stored.size(), 'q');
    const fs::path pack = WritePackFile(dir.path() / "p.pack", {{"a.txt", "1"}, {placeholder, "2"}});
    RenamePackMember(pack, 1, c.stored);
    // Only the index case gets this file. It lists a.txt alone, which leaves b.txt present in the
    // pack but not reachable through the index.
    if (c.index)
      WriteFileBytes(dir.path() / "p.hash", WriteIndexToMemory({{"a.txt", ""}}).View());
    RunResult r = RunKel({"verify", pack.string()});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
  }
  TempDir dir;
  // The second byte of 表 (95 5C) has the value of a backslash. Verify must read it as part of the
  // character, or this good name would be split there.
  const fs::path pack =
      WritePackFile(dir.path() / "p.pack", {{"a.txt", "1"}, {"sub\\\x95\x5C.txt", "2"}}, {.index = true});
  RunResult r = RunKel({"verify", pack.string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

// The new game is read the way the engine reads it, with the packs mounted before any file is
// opened, and then run headless to its end.
TEST(ToolsNew, StarterGameMountsAndReads) {
  TempDir dir;
  fs::path game = dir.path() / "NewGame";
  RunResult r = RunKel({"new", game.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  platform::DiskFileSystem disk;
  GameFiles files(disk);
  files.SetEngineFolder(game);
  EXPECT_EQ(files.CheckMountFile("GameData\\"), kMountOk);
  ASSERT_TRUE(files.MountPacks("GameData\\"));
  auto script = files.Open("Startup.s");
  ASSERT_TRUE(script);
  EXPECT_NE(script->View().find("@@TOP"), std::string::npos);
  EXPECT_NE(script->View().find("@@reset"), std::string::npos);
  auto gameDat = files.Open("System\\etc\\Game.dat");
  auto configTxt = files.Open("System\\etc\\Config.txt");
  ASSERT_TRUE(gameDat && configTxt);
  TSystemData s;
  ReadGameSettings(s, *gameDat);
  ReadPlayerSettings(s, *configTxt);
  // The title is taken from the name of the new folder.
  EXPECT_EQ(s.GameTitle, "NewGame");
  EXPECT_EQ(s.MessageSpeed, 20);

  // Every key the engine looks up has a text.
  std::string table = ReadFileBytes(game / "GameData" / "System" / "Message.Dat");
  for (const char* key :
       {"OK", "MMXERROR_Text", "FILEPACKERROR_Text", "ICONERROR", "SystemInfoDLLERROR",
        "OggVorbisDLLERROR", "BREGEXPDLLERROR", "DirectDrawERROR", "DirectSoundERROR",
        "EngineSetupERROR", "SaveDirectoryERROR", "CRCCHECKERROR", "BackBufferResetERROR",
        "FullScreenError", "EXIT_Text", "EXIT_Yes", "EXIT_no", "RESET_Text", "RESET_Yes",
        "RESET_no", "QuickLoad_Text", "QuickLoad_Yes", "QuickLoad_no", "SelectLoad_Text",
        "SelectLoad_Yes", "SelectLoad_no", "APPCLOSE_Text", "APPCLOSE_Exit", "APPCLOSE_Cancel",
        "APPCLOSE_Reset", "CONFIGRESET_Text", "CONFIGRESET_Yes", "CONFIGRESET_No",
        "NOSELECT_Text", "NOFILEOPEN_Text", "OVERSAVE_Text", "OVERSAVE_Yes", "OVERSAVE_No",
        "DELETE_Text", "DELETE_Yes", "DELETE_No", "NOFILEDELETE_Text", "DeleteSaveFileError",
        "WriteSaveFileError", "SwapSaveFileError"}) {
    // A key counts only at the start of a line: a plain search for RESET_Text= would also hit the
    // end of CONFIGRESET_Text=. The first line has no line break before it, so the next line tests
    // the start of the table separately.
    size_t at = table.find(std::string("\r\n") + key + "=");
    if (at == std::string::npos && table.rfind(std::string(key) + "=", 0) == 0) at = 0;
    ASSERT_NE(at, std::string::npos) << key;
    // The first = after the key ends its name. A carriage return right behind it means that the
    // text is empty.
    size_t value = table.find('=', at) + 1;
    EXPECT_NE(table[value], '\r') << key << " has an empty text";
  }
  // The starter game runs to its end without a script error.
  r = RunKel({"run", "--headless", game.string()});
  EXPECT_EQ(r.status, 0) << r.err;

  // An existing folder with content is left alone.
  r = RunKel({"new", game.string()});
  EXPECT_EQ(r.status, 2);
}

}  // namespace
}  // namespace kel::test
