// The disk lookup of game names, reads, atomic replacement and the mount table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fixtures/temp_dir.h"
#include "platform/file_system.h"

namespace kel::platform {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::string Found(const TempDir& dir, std::string_view name) {
  auto p = DiskFileSystem().FindFile(dir.path(), name);
  return p ? fs::relative(*p, dir.path()).string() : "<none>";
}

TEST(FileSystem, FindsGameNamesComponentByComponent) {
  TempDir dir;
  dir.Write("GameData/System/etc/Game.dat", "g");
  dir.Write("GameData/System/etc/game.DAT.bak", "b");
  dir.Write("bg/空.png", "sky");       // UTF-8 on disk, CP932 in the engine
  dir.Write("bg/\x8B\xF3raw.png", "r");  // a name that is not UTF-8 on disk
  dir.Write("Mixed/a.txt", "1");
  dir.Write("mixed/a.txt", "2");
  struct {
    std::string name, expected;
  } cases[] = {
      {"GameData\\System\\etc\\Game.dat", "GameData/System/etc/Game.dat"},
      {"gamedata\\system\\ETC\\GAME.DAT", "GameData/System/etc/Game.dat"},
      {"GameData/System/etc/Game.dat", "GameData/System/etc/Game.dat"},
      {"\\GameData\\\\System\\etc\\Game.dat", "GameData/System/etc/Game.dat"},
      {"bg\\\x8B\xF3.png", "bg/空.png"},
      {"BG\\\x8B\xF3.PNG", "bg/空.png"},
      {"bg\\\x8B\xF3raw.png", "bg/\x8B\xF3raw.png"},
      {"mixed\\a.txt", "mixed/a.txt"},  // exact match before folding
      {"MIXED\\a.txt", "Mixed/a.txt"},  // no exact match: the first in byte order
      {"GameData\\System", "<none>"},   // a folder is not a file
      {"GameData\\..\\GameData\\System\\etc\\Game.dat", "<none>"},
      {"GameData\\.\\System\\etc\\Game.dat", "<none>"},
      {std::string("bg\\a\0b", 6), "<none>"},
      {"", "<none>"},
      {"nothing.txt", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(dir, c.name), c.expected) << c.name;
  EXPECT_TRUE(DiskFileSystem().FindFolder(dir.path(), "gamedata\\SYSTEM").has_value());
}

TEST(FileSystem, ListingsFollowChangesOnDisk) {
  TempDir dir;
  dir.Write("Data/one.txt", "1");
  EXPECT_EQ(Found(dir, "data\\TWO.txt"), "<none>");
  dir.Write("Data/Two.txt", "2");
  EXPECT_EQ(Found(dir, "data\\TWO.txt"), "Data/Two.txt");
  fs::remove(dir.path() / "Data/Two.txt");
  EXPECT_EQ(Found(dir, "data\\TWO.txt"), "<none>");
}

TEST(FileSystem, ReadsWholeFilesAndRanges) {
  TempDir dir;
  auto p = dir.Write("f.bin", "0123456789");
  std::vector<uint8_t> all;
  ASSERT_TRUE(DiskFileSystem().ReadFile(p, all));
  EXPECT_EQ(std::string(all.begin(), all.end()), "0123456789");
  auto f = DiskFileSystem().OpenForReading(p);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Size(), 10u);
  char buf[4];
  ASSERT_TRUE(f->ReadAt(6, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_FALSE(f->ReadAt(7, buf, 4));
  EXPECT_FALSE(f->ReadAt(~0ull, buf, 1));
  EXPECT_FALSE(DiskFileSystem().OpenForReading(dir.path()));
  EXPECT_FALSE(DiskFileSystem().ReadFile(dir.path() / "missing", all));
}

TEST(FileSystem, AtomicReplaceKeepsTheOldFileUntilCommit) {
  TempDir dir;
  auto p = dir.Write("config.txt", "old");
  {
    auto w = DiskFileSystem().BeginAtomicWrite(p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Write("new", 3));
    EXPECT_EQ(test::ReadFileBytes(p), "old");
    // Destroyed without Commit: the old file stays and no temporary is left.
  }
  EXPECT_EQ(test::ReadFileBytes(p), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  std::string bytes = "replaced";
  ASSERT_TRUE(DiskFileSystem().WriteFileAtomic(
      p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_EQ(test::ReadFileBytes(p), "replaced");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(DiskFileSystem().BeginAtomicWrite(dir.path() / "no/such/folder/x"));
}

TEST(FileSystem, MountTableOpticalMedia) {
  std::string table =
      "sysfs /sys sysfs rw 0 0\n"
      "/dev/sr0 /media/cdrom iso9660 ro,nosuid 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sr1 /media/My\\040Disc udf ro 0 0\n"
      "broken-line\n"
      "/dev/sr2 /mnt/x iso9660";
  static constexpr std::string_view kTypes[] = {"iso9660", "udf"};
  auto roots = ParseMountTable(table, kTypes);
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[0], "/media/cdrom");
  EXPECT_EQ(roots[1], "/media/My Disc");
  EXPECT_EQ(roots[2], "/mnt/x");
  // The real table reads without failing (this machine may have no media).
  (void)DiskFileSystem().OpticalMediaRoots();
}

}  // namespace
}  // namespace kel::platform
