// Mounting and file lookup: loose files, local packs 15 down to 0 with the
// search folders, media packs, the hooks and unsafe names.
#include <gtest/gtest.h>

#include "fixtures/pack_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/false_warnings.h"
#include "storage/game_files.h"
#include "platform/disk_file_system.h"
#include "storage/storage_messages.h"

namespace kel {
namespace {

using test::TempDir;
using test::WritePackFile;

class GameFilesTest : public ::testing::Test {
 protected:
  GameFilesTest() { files_.SetEngineFolder(dir_.path()); }
  void Pack(int n, const std::vector<PackMember>& members, test::PackOptions o = {}) {
    WritePackFile(dir_.path() / "GameData" / ("data" + std::to_string(n) + ".pack"), members, o);
  }
  std::string Open(std::string_view name) {
    auto s = files_.Open(name);
    return s ? std::string(s->View()) : "<none>";
  }
  // Order matters: members are destroyed in reverse, so files_ goes first, then the disk it was
  // built on, then the folder.
  TempDir dir_;
  platform::DiskFileSystem disk_;
  GameFiles files_{disk_};
};

// Leading separators go, "/" turns into "\" and a doubled "\" shrinks to one, while a double-byte
// character passes through whole. In 95 5C 5C 5C 78 the first 5C belongs to the character 95 5C,
// so the two after it merge and 95 5C 5C 78 remains. A lead byte at the end has no second byte to
// take.
TEST(NormalizeGamePath, Table) {
  struct {
    std::string in, out;
  } cases[] = {
      {"\\\\System\\etc", "System\\etc"},
      {"a/b", "a\\b"},
      {"a\\\\b", "a\\b"},
      {"a//b", "a\\\\b"},              // slashes are converted, not merged
      {"\x95\x5C\\x.png", "\x95\x5C\\x.png"},  // "表": its second byte is no separator
      {"\x95\x5C\\\\x", "\x95\x5C\\x"},
      {"Case\\Kept", "Case\\Kept"},
      {"ends\x82", "ends\x82"},        // a lead byte at the very end
      {"\x82", "\x82"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeGamePath(c.in), c.out) << c.in;
}

TEST_F(GameFilesTest, LaterPacksAndLooseFilesWin) {
  Pack(0, {{"same.txt", "pack0"}, {"only0.txt", "zero"}, {"startup.s", "packed script"}});
  Pack(3, {{"same.txt", "pack3"}});
  ASSERT_EQ(files_.CheckMountFile("GameData\\"), kMountNoFile);
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  EXPECT_EQ(files_.MountedPackCount(), 2);
  EXPECT_EQ(Open("Same.TXT"), "pack3");
  EXPECT_EQ(Open("only0.txt"), "zero");
  dir_.Write("same.txt", "loose");
  // The loose file was written after mounting and is found all the same, so loose names cannot be
  // fixed at mount time.
  EXPECT_EQ(Open("same.txt"), "loose");
  EXPECT_EQ(files_.Resolve("/same.txt"), "same.txt");
  // A loose script is ignored: the packed one is read.
  dir_.Write("Startup.s", "loose script");
  dir_.Write("other.s", "loose only");
  EXPECT_EQ(Open("Startup.s"), "packed script");
  EXPECT_EQ(files_.Resolve("other.s"), "");
  EXPECT_EQ(Open("other.s"), "<none>");
  // Takes effect on the next lookup with the packs still mounted; a loose script now beats a
  // packed one as other loose files do.
  files_.SetLooseScripts(true);
  EXPECT_EQ(Open("Startup.s"), "loose script");
  EXPECT_EQ(Open("other.s"), "loose only");
  EXPECT_EQ(Open("missing.txt"), "<none>");
  EXPECT_EQ(files_.Resolve("missing.txt"), "");
}

TEST_F(GameFilesTest, SearchFolders) {
  Pack(0, {{"bg\\sky.png", "in bg"}, {"sky.png", "bare"}, {"cg\\face.png", "face"}});
  ASSERT_TRUE(files_.MountPacks("GameData"));
  EXPECT_EQ(Open("sky.png"), "bare");
  // Slot 0 comes before "root", so bg\sky.png now hides the bare sky.png.
  EXPECT_TRUE(files_.SetSearchFolder(0, "bg\\"));
  EXPECT_EQ(files_.Resolve("sky.png"), "bg\\sky.png");
  EXPECT_EQ(Open("sky.png"), "in bg");
  EXPECT_TRUE(files_.AddSearchFolder("cg\\"));
  EXPECT_EQ(files_.SearchFolders()[1], "cg\\");
  EXPECT_EQ(Open("face.png"), "face");
  // "root" is tried after slot 0 and 1.
  EXPECT_EQ(files_.Resolve("bg\\sky.png"), "bg\\sky.png");
  files_.ResetSearchFolders();
  EXPECT_EQ(Open("face.png"), "<none>");
}

// There are sixteen slots: 0 to 14 can be set and emptied, while 15 holds "root", the lookup of
// the name as given, and refuses change.
TEST_F(GameFilesTest, SearchFolderSlots) {
  EXPECT_EQ(files_.SearchFolders()[15], "root");
  EXPECT_TRUE(files_.AddSearchFolder("Bg\\"));
  EXPECT_TRUE(files_.AddSearchFolder("BG\\"));  // the same folder in another case reuses its slot
  EXPECT_EQ(files_.SearchFolders()[0], "BG\\");
  EXPECT_TRUE(files_.SearchFolders()[1].empty());
  // "Root" matches slot 15 but never overwrites it.
  EXPECT_TRUE(files_.AddSearchFolder("Root"));
  EXPECT_EQ(files_.SearchFolders()[15], "root");
  EXPECT_TRUE(files_.SearchFolders()[1].empty());
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 1; i < 15; ++i) EXPECT_TRUE(files_.AddSearchFolder("f" + std::to_string(i) + "\\"));
  KEL_GCC12_FALSE_WARNING_END
  EXPECT_FALSE(files_.AddSearchFolder("sixteenth\\"));
  EXPECT_FALSE(files_.SetSearchFolder(15, "x\\"));
  EXPECT_FALSE(files_.SetSearchFolder(-1, "x\\"));
  EXPECT_TRUE(files_.SetSearchFolder(14, "x\\"));
  EXPECT_FALSE(files_.RemoveSearchFolder("root"));
  EXPECT_EQ(files_.SearchFolders()[15], "root");
  EXPECT_TRUE(files_.RemoveSearchFolder("bg\\"));
  EXPECT_TRUE(files_.SearchFolders()[0].empty());
  EXPECT_FALSE(files_.RemoveSearchFolder("bg\\"));
  auto saved = files_.SearchFolders();
  files_.ResetSearchFolders();
  files_.RestoreSearchFolders(saved);
  EXPECT_EQ(files_.SearchFolders(), saved);
}

// Unsafe names are refused for their form: ".." and "." parts and drive letters, even where the
// path would end at a file in the folder, as .\inside.txt does.
TEST_F(GameFilesTest, NamesNeverLeaveTheGameFolder) {
  TempDir outside;
  outside.Write("secret.txt", "secret");
  dir_.Write("GameData/inside.txt", "inside");
  std::string up = "..\\" + outside.path().filename().string() + "\\secret.txt";
  files_.SetEngineFolder(dir_.path() / "GameData");
  for (std::string name : {up, std::string("..\\..\\etc\\passwd"), std::string("a\\..\\inside.txt"),
                           std::string(".\\inside.txt"), std::string("C:\\inside.txt"),
                           std::string("c:inside.txt")}) {
    EXPECT_EQ(files_.Resolve(name), "") << name;
    EXPECT_EQ(Open(name), "<none>") << name;
  }
  // A leading separator only makes the name relative again.
  EXPECT_EQ(Open("/inside.txt"), "inside");
  EXPECT_EQ(Open("\\\\inside.txt"), "inside");
}

TEST_F(GameFilesTest, HooksAndVerification) {
  Pack(1, {{"a.txt", "0123456789abcdef"}, {"b.txt", "bbbbbbbb"}});
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  // The hooks below hold references to these two lists, so no file may be opened through files_
  // once the test body has ended.
  std::vector<std::string> loaded, failed;
  files_.SetOnFileLoaded([&](const std::string& n) { loaded.push_back(n); });
  files_.SetOnPackError([&](const std::string& n) { failed.push_back(n); });
  dir_.Write("Loose.TXT", "l");
  EXPECT_EQ(Open("Loose.TXT"), "l");
  EXPECT_EQ(Open("A.txt"), "0123456789abcdef");
  EXPECT_EQ(Open("none.txt"), "<none>");
  // The names arrive in lower case, for loose and packed files alike, in the order of opening.
  // none.txt was not found and so is not reported.
  EXPECT_EQ(loaded, (std::vector<std::string>{"loose.txt", "a.txt"}));

  // Damage a.txt on disk after mounting: the pack stays open and reads it again.
  auto file = dir_.path() / "GameData" / "data1.pack";
  std::string bytes = test::ReadFileBytes(file);
  // a.txt is stored plain at the start of the pack, so byte 2 is its "2": 0x32 with the lowest bit
  // flipped is 0x33, a "3".
  bytes[2] ^= 1;
  test::WriteFileBytes(file, bytes);
  // The literal is split because \x33 would otherwise take the hex digits after it into the same
  // escape.
  EXPECT_EQ(Open("a.txt"), "01\x33" "3456789abcdef");  // unverified: the damaged bytes
  files_.SetPackVerify(true);
  EXPECT_EQ(Open("a.txt"), "<none>");
  EXPECT_EQ(failed, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Open("b.txt"), "bbbbbbbb");
}

TEST_F(GameFilesTest, PackReadErrorsNameTheFile) {
  Pack(0, {{"big.bin", std::string(5000, 'z')}}, {true, false, false});
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  auto file = dir_.path() / "GameData" / "data0.pack";
  std::string bytes = test::ReadFileBytes(file);
  bytes[13] = '\x05';  // the pair table now runs past code 256
  test::WriteFileBytes(file, bytes);
  GameFileRead r = files_.Open("Big.bin");
  EXPECT_FALSE(r);
  // The message carries the name as the caller spelled it, not the lower-case form that the loaded
  // hook gets.
  EXPECT_NE(r.error.find("Big.bin"), std::string::npos) << r.error;
}

// Every archive refuses a file above the bound it is asked for, by its size
// alone: a sparse 30 GB loose file is not read, a packed member is measured
// stored and unpacked.
TEST_F(GameFilesTest, FilesAboveTheirBoundAreRefusedByTheirSize) {
  dir_.Write("five.txt", "12345");
  dir_.Write("four.txt", "1234");
  // Growing an empty file sets its length without writing 30 GB. The shift is done in 64 bits
  // because 30 << 30 does not fit in 32.
  std::filesystem::resize_file(dir_.Write("huge.ogg", ""), uint64_t{30} << 30);
  Pack(0, {{"p5.txt", "12345"}});
  Pack(1, {{"z.txt", std::string(64, 'z')}}, {true, false, false});  // packed far below 64 bytes
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  auto memory = std::make_unique<MemoryArchive>();
  memory->Add("m5.txt", "12345");
  files_.MountArchive(5, std::move(memory));
  // The bound is inclusive: five bytes pass at 5 and fail at 4. z.txt takes far fewer than 63
  // bytes in the pack, so its refusal at 63 has to come from the unpacked size of 64.
  struct {
    const char* name;
    uint64_t bound;
    bool read;
  } cases[] = {
      {"four.txt", 4, true},  {"five.txt", 4, false}, {"p5.txt", 4, false}, {"p5.txt", 5, true},
      {"m5.txt", 4, false},   {"m5.txt", 5, true},    {"z.txt", 63, false}, {"z.txt", 64, true},
      {"huge.ogg", kMaxGameFileBytes, false},
  };
  for (const auto& c : cases) {
    GameFileRead r = files_.Open(c.name, c.bound);
    EXPECT_EQ(bool(r), c.read) << c.name << " " << c.bound;
    if (!c.read) {
      EXPECT_EQ(r.error, storage_text::FileTooLarge() + c.name) << c.name << " " << c.bound;
    }
  }
}

TEST_F(GameFilesTest, DamagedIndexFailsTheMount) {
  Pack(0, {{"a.txt", "a"}});
  // Replaces the index that lies beside data0.pack; the pack itself stays whole.
  dir_.Write("GameData/data0.hash", "not an index");
  EXPECT_FALSE(files_.MountPacks("GameData\\"));
  EXPECT_EQ(files_.MountedPackCount(), 0);
  EXPECT_FALSE(files_.MountPacks("NoSuchFolder\\"));
}

TEST_F(GameFilesTest, MediaPacks) {
  TempDir medium;
  WritePackFile(medium.path() / "Disc" / "Data2.pack", {{"voice\\v1.ogg", "from disc"},
                                                        {"shared.txt", "media"}});
  Pack(0, {{"shared.txt", "local"}});
  // 2=true says that pack 2 may come from a medium, under the mount folder disc\. Pack 5 is marked
  // FALSE, and its absence is no error.
  dir_.Write("GameData/mount.dat", "mount=disc\\\r\n2=true\r\n5=FALSE\r\n");
  // Not on any medium yet, with a mount folder: 3.
  EXPECT_EQ(files_.CheckMountFile("GameData\\"), kMountMissingMediaInFolder);
  files_.SetMediaFolders({medium.path()});
  EXPECT_EQ(files_.CheckMountFile("GameData\\"), kMountOk);
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  EXPECT_EQ(files_.MountedPackCount(), 2);
  EXPECT_EQ(Open("voice\\v1.ogg"), "from disc");
  EXPECT_EQ(Open("shared.txt"), "local");  // any installed pack overrides a media pack
  EXPECT_TRUE(files_.FindOnCdDrives("DISC\\data2.pack").has_value());

  // Pack 2 installed locally: the medium is not looked for at all.
  files_.UnmountPacks();
  files_.SetMediaFolders({});
  Pack(2, {{"voice\\v1.ogg", "installed"}});
  EXPECT_EQ(files_.CheckMountFile("GameData\\"), kMountOk);
  ASSERT_TRUE(files_.MountPacks("GameData\\"));
  EXPECT_EQ(Open("voice\\v1.ogg"), "installed");

  // An empty mount folder reports 2.
  std::filesystem::remove(dir_.path() / "GameData" / "data2.pack");
  dir_.Write("GameData/mount.dat", "mount=\r\n2=TRUE\r\n");
  EXPECT_EQ(files_.CheckMountFile("GameData\\"), kMountMissingMedia);
}


// Archives held in memory stand in for packs: the same search folders,
// priorities and failures, with no file on disk.
TEST(GameFilesInMemory, MountedArchivesAreSearchedLikePacks) {
  platform::DiskFileSystem disk;
  GameFiles files(disk);  // no engine folder: nothing loose, nothing on disk
  EXPECT_EQ(files.CheckMountFile("GameData\\"), kMountNoFile);
  EXPECT_FALSE(files.MountPacks("GameData\\"));
  auto low = std::make_unique<MemoryArchive>();
  low->Add("Startup.s", "low script");
  low->Add("bg/Sky.png", "sky");
  low->AddDamaged("broken.txt", "damaged member");
  auto high = std::make_unique<MemoryArchive>();
  high->Add("STARTUP.S", "high script");
  files.MountArchive(0, std::move(low));
  files.MountArchive(5, std::move(high));
  EXPECT_EQ(files.MountedPackCount(), 2);
  std::vector<std::string> loaded;
  files.SetOnFileLoaded([&](const std::string& n) { loaded.push_back(n); });
  auto read = [&](std::string_view name) {
    auto f = files.Open(name);
    return f ? std::string(f->View()) : f.failed() ? "error:" + f.error : "<none>";
  };
  EXPECT_EQ(read("startup.s"), "high script");  // a script from an archive needs no loose scripts
  EXPECT_EQ(read("sky.png"), "<none>");
  ASSERT_TRUE(files.AddSearchFolder("BG\\"));
  // Resolve keeps the spelling of the slot and of the caller, though the member was added as
  // bg/Sky.png; separator style and case do not count in the match.
  EXPECT_EQ(files.Resolve("sky.png"), "BG\\sky.png");
  EXPECT_EQ(read("sky.png"), "sky");
  EXPECT_EQ(read("broken.txt"), "error:damaged member");
  EXPECT_EQ(read("..\\startup.s"), "<none>");
  // broken.txt is listed although its read failed, so the hook tells that a file was found, not
  // that its bytes arrived. Resolve did not call it, or bg\sky.png would stand here twice.
  EXPECT_EQ(loaded, (std::vector<std::string>{"startup.s", "bg\\sky.png", "broken.txt"}));
  // A null archive empties number 5, and the script in archive 0 shows through again.
  files.MountArchive(5, nullptr);
  EXPECT_EQ(read("startup.s"), "low script");
  files.UnmountPacks();
  EXPECT_EQ(read("startup.s"), "<none>");
}

TEST(GameFilesInMemory, ALooseArchiveFollowsTheLooseScriptRule) {
  platform::DiskFileSystem disk;
  GameFiles files(disk);
  auto loose = std::make_unique<MemoryArchive>();
  loose->Add("a.s", "script");
  loose->Add("a.txt", "text");
  files.SetLooseArchive(std::move(loose));
  EXPECT_EQ(files.Resolve("a.txt"), "a.txt");
  EXPECT_EQ(files.Resolve("a.s"), "");
  files.SetLooseScripts(true);
  ASSERT_TRUE(files.Open("A.S"));
  EXPECT_EQ(files.Open("A.S")->View(), "script");
}

TEST(GameFilesInMemory, TwoLookupsKeepTheirOwnState) {
  platform::DiskFileSystem disk;
  GameFiles one(disk), two(disk);
  auto a = std::make_unique<MemoryArchive>();
  a->Add("x\\f.txt", "one");
  one.MountArchive(0, std::move(a));
  ASSERT_TRUE(one.AddSearchFolder("x\\"));
  EXPECT_EQ(one.Resolve("f.txt"), "x\\f.txt");
  EXPECT_EQ(two.Resolve("f.txt"), "");
  EXPECT_TRUE(two.SearchFolders()[0].empty());
  EXPECT_EQ(two.MountedPackCount(), 0);
}

}  // namespace
}  // namespace kel
