// Mounting and file lookup: loose files, local packs 15 down to 0 with the
// search folders, media packs, the hooks and unsafe names.
#include <gtest/gtest.h>

#include "fixtures/pack_fixture.h"
#include "fixtures/temp_dir.h"
#include "storage/game_files.h"
#include "storage/storage_error.h"

namespace kel {
namespace {

using test::TempDir;
using test::WritePackFile;

class GameFilesTest : public ::testing::Test {
 protected:
  GameFilesTest() { SetEngineFolder(dir_.path()); }
  ~GameFilesTest() override {
    UnmountPacks();
    ResetSearchFolders();
    SetLooseScripts(false);
    SetOnFileLoaded(nullptr);
    SetOnPackError(nullptr);
    SetMediaFolders({});
    SetEngineFolder(".");
  }
  void Pack(int n, const std::vector<PackMember>& members, test::PackOptions o = {}) {
    WritePackFile(dir_.path() / "GameData" / ("data" + std::to_string(n) + ".pack"), members, o);
  }
  std::string Open(std::string_view name) {
    auto s = OpenGameFile(name);
    return s ? std::string(s->View()) : "<none>";
  }
  TempDir dir_;
};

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
  ASSERT_EQ(CheckMountFile("GameData\\"), kMountNoFile);
  ASSERT_TRUE(MountPacks("GameData\\"));
  EXPECT_EQ(MountedPackCount(), 2);
  EXPECT_EQ(Open("Same.TXT"), "pack3");
  EXPECT_EQ(Open("only0.txt"), "zero");
  dir_.Write("same.txt", "loose");
  EXPECT_EQ(Open("same.txt"), "loose");
  EXPECT_EQ(ResolveGameFile("/same.txt"), "same.txt");
  // A loose script is ignored: the packed one is read.
  dir_.Write("Startup.s", "loose script");
  dir_.Write("other.s", "loose only");
  EXPECT_EQ(Open("Startup.s"), "packed script");
  EXPECT_EQ(ResolveGameFile("other.s"), "");
  EXPECT_EQ(Open("other.s"), "<none>");
  SetLooseScripts(true);
  EXPECT_EQ(Open("Startup.s"), "loose script");
  EXPECT_EQ(Open("other.s"), "loose only");
  EXPECT_EQ(Open("missing.txt"), "<none>");
  EXPECT_EQ(ResolveGameFile("missing.txt"), "");
}

TEST_F(GameFilesTest, SearchFolders) {
  Pack(0, {{"bg\\sky.png", "in bg"}, {"sky.png", "bare"}, {"cg\\face.png", "face"}});
  ASSERT_TRUE(MountPacks("GameData"));
  EXPECT_EQ(Open("sky.png"), "bare");
  EXPECT_TRUE(SetSearchFolder(0, "bg\\"));
  EXPECT_EQ(ResolveGameFile("sky.png"), "bg\\sky.png");
  EXPECT_EQ(Open("sky.png"), "in bg");
  EXPECT_TRUE(AddSearchFolder("cg\\"));
  EXPECT_EQ(SearchFolders()[1], "cg\\");
  EXPECT_EQ(Open("face.png"), "face");
  // "root" is tried after slot 0 and 1.
  EXPECT_EQ(ResolveGameFile("bg\\sky.png"), "bg\\sky.png");
  ResetSearchFolders();
  EXPECT_EQ(Open("face.png"), "<none>");
}

TEST_F(GameFilesTest, SearchFolderSlots) {
  EXPECT_EQ(SearchFolders()[15], "root");
  EXPECT_TRUE(AddSearchFolder("Bg\\"));
  EXPECT_TRUE(AddSearchFolder("BG\\"));  // the same folder in another case reuses its slot
  EXPECT_EQ(SearchFolders()[0], "BG\\");
  EXPECT_TRUE(SearchFolders()[1].empty());
  // "Root" matches slot 15 but never overwrites it.
  EXPECT_TRUE(AddSearchFolder("Root"));
  EXPECT_EQ(SearchFolders()[15], "root");
  EXPECT_TRUE(SearchFolders()[1].empty());
  for (int i = 1; i < 15; ++i) EXPECT_TRUE(AddSearchFolder("f" + std::to_string(i) + "\\"));
  EXPECT_FALSE(AddSearchFolder("sixteenth\\"));
  EXPECT_FALSE(SetSearchFolder(15, "x\\"));
  EXPECT_FALSE(SetSearchFolder(-1, "x\\"));
  EXPECT_TRUE(SetSearchFolder(14, "x\\"));
  EXPECT_FALSE(RemoveSearchFolder("root"));
  EXPECT_EQ(SearchFolders()[15], "root");
  EXPECT_TRUE(RemoveSearchFolder("bg\\"));
  EXPECT_TRUE(SearchFolders()[0].empty());
  EXPECT_FALSE(RemoveSearchFolder("bg\\"));
  auto saved = SearchFolders();
  ResetSearchFolders();
  RestoreSearchFolders(saved);
  EXPECT_EQ(SearchFolders(), saved);
}

TEST_F(GameFilesTest, NamesNeverLeaveTheGameFolder) {
  TempDir outside;
  outside.Write("secret.txt", "secret");
  dir_.Write("GameData/inside.txt", "inside");
  std::string up = "..\\" + outside.path().filename().string() + "\\secret.txt";
  SetEngineFolder(dir_.path() / "GameData");
  for (std::string name : {up, std::string("..\\..\\etc\\passwd"), std::string("a\\..\\inside.txt"),
                           std::string(".\\inside.txt"), std::string("C:\\inside.txt"),
                           std::string("c:inside.txt")}) {
    EXPECT_EQ(ResolveGameFile(name), "") << name;
    EXPECT_EQ(Open(name), "<none>") << name;
  }
  // A leading separator only makes the name relative again.
  EXPECT_EQ(Open("/inside.txt"), "inside");
  EXPECT_EQ(Open("\\\\inside.txt"), "inside");
}

TEST_F(GameFilesTest, HooksAndVerification) {
  Pack(1, {{"a.txt", "0123456789abcdef"}, {"b.txt", "bbbbbbbb"}});
  ASSERT_TRUE(MountPacks("GameData\\"));
  std::vector<std::string> loaded, failed;
  SetOnFileLoaded([&](const std::string& n) { loaded.push_back(n); });
  SetOnPackError([&](const std::string& n) { failed.push_back(n); });
  dir_.Write("Loose.TXT", "l");
  EXPECT_EQ(Open("Loose.TXT"), "l");
  EXPECT_EQ(Open("A.txt"), "0123456789abcdef");
  EXPECT_EQ(Open("none.txt"), "<none>");
  EXPECT_EQ(loaded, (std::vector<std::string>{"loose.txt", "a.txt"}));

  // Damage a.txt on disk after mounting: the pack stays open and reads it again.
  auto file = dir_.path() / "GameData" / "data1.pack";
  std::string bytes = test::ReadFileBytes(file);
  bytes[2] ^= 1;
  test::WriteFileBytes(file, bytes);
  EXPECT_EQ(Open("a.txt"), "01\x33" "3456789abcdef");  // unverified: the damaged bytes
  SetPackVerify(true);
  EXPECT_EQ(Open("a.txt"), "<none>");
  EXPECT_EQ(failed, std::vector<std::string>{"a.txt"});
  EXPECT_EQ(Open("b.txt"), "bbbbbbbb");
}

TEST_F(GameFilesTest, PackReadErrorsNameTheFile) {
  Pack(0, {{"big.bin", std::string(5000, 'z')}}, {true, false, false});
  ASSERT_TRUE(MountPacks("GameData\\"));
  auto file = dir_.path() / "GameData" / "data0.pack";
  std::string bytes = test::ReadFileBytes(file);
  bytes[13] = '\x05';  // the pair table now runs past code 256
  test::WriteFileBytes(file, bytes);
  try {
    OpenGameFile("Big.bin");
    ADD_FAILURE();
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("Big.bin"), std::string::npos);
  }
}

TEST_F(GameFilesTest, DamagedIndexFailsTheMount) {
  Pack(0, {{"a.txt", "a"}});
  dir_.Write("GameData/data0.hash", "not an index");
  EXPECT_FALSE(MountPacks("GameData\\"));
  EXPECT_EQ(MountedPackCount(), 0);
  EXPECT_FALSE(MountPacks("NoSuchFolder\\"));
}

TEST_F(GameFilesTest, MediaPacks) {
  TempDir medium;
  WritePackFile(medium.path() / "Disc" / "Data2.pack", {{"voice\\v1.ogg", "from disc"},
                                                        {"shared.txt", "media"}});
  Pack(0, {{"shared.txt", "local"}});
  dir_.Write("GameData/mount.dat", "mount=disc\\\r\n2=true\r\n5=FALSE\r\n");
  // Not on any medium yet, with a mount folder: 3.
  EXPECT_EQ(CheckMountFile("GameData\\"), kMountMissingMediaInFolder);
  SetMediaFolders({medium.path()});
  EXPECT_EQ(CheckMountFile("GameData\\"), kMountOk);
  ASSERT_TRUE(MountPacks("GameData\\"));
  EXPECT_EQ(MountedPackCount(), 2);
  EXPECT_EQ(Open("voice\\v1.ogg"), "from disc");
  EXPECT_EQ(Open("shared.txt"), "local");  // any installed pack overrides a media pack
  EXPECT_TRUE(FindOnCdDrives("DISC\\data2.pack").has_value());

  // Pack 2 installed locally: the medium is not looked for at all.
  UnmountPacks();
  SetMediaFolders({});
  Pack(2, {{"voice\\v1.ogg", "installed"}});
  EXPECT_EQ(CheckMountFile("GameData\\"), kMountOk);
  ASSERT_TRUE(MountPacks("GameData\\"));
  EXPECT_EQ(Open("voice\\v1.ogg"), "installed");

  // An empty mount folder reports 2.
  std::filesystem::remove(dir_.path() / "GameData" / "data2.pack");
  dir_.Write("GameData/mount.dat", "mount=\r\n2=TRUE\r\n");
  EXPECT_EQ(CheckMountFile("GameData\\"), kMountMissingMedia);
}

}  // namespace
}  // namespace kel
