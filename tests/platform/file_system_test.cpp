// The disk lookup of game names, reads, atomic replacement, appends and
// removals that never go through links, and the mount table.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"

namespace kel::platform {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::string Found(DiskFileSystem& disk, const TempDir& dir, std::string_view name) {
  auto p = disk.FindFile(dir.path(), name);
  return p ? fs::relative(*p, dir.path()).string() : "<none>";
}

TEST(FileSystem, FindsGameNamesComponentByComponent) {
  DiskFileSystem disk;
  TempDir dir;
  dir.Write("GameData/System/etc/Game.dat", "g");
  dir.Write("GameData/System/etc/game.DAT.bak", "b");
  dir.Write("bg/空.png", "sky");       // UTF-8 on disk, CP932 in the engine
  dir.Write("bg/\x8B\xF3raw.png", "r");  // a name that is not UTF-8 on disk
  dir.Write("Mixed/a.txt", "1");
  dir.Write("mixed/a.txt", "2");
  dir.Write("\x81/d.txt", "lone lead byte");  // a folder named by one lead byte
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
      // A "/" after a lead byte is no separator, nor a way up a folder.
      {"\x81/..\\GameData\\System\\etc\\Game.dat", "<none>"},
      {"\x81/d.txt", "<none>"},
      {"", "<none>"},
      {"nothing.txt", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(disk, dir, c.name), c.expected) << c.name;
  EXPECT_TRUE(disk.FindFolder(dir.path(), "gamedata\\SYSTEM").has_value());
}

TEST(FileSystem, ListingsFollowChangesOnDisk) {
  DiskFileSystem disk;
  TempDir dir;
  dir.Write("Data/one.txt", "1");
  EXPECT_EQ(Found(disk, dir, "data\\TWO.txt"), "<none>");
  dir.Write("Data/Two.txt", "2");
  EXPECT_EQ(Found(disk, dir, "data\\TWO.txt"), "Data/Two.txt");
  fs::remove(dir.path() / "Data/Two.txt");
  EXPECT_EQ(Found(disk, dir, "data\\TWO.txt"), "<none>");
}

TEST(FileSystem, ReadsWholeFilesAndRanges) {
  DiskFileSystem disk;
  TempDir dir;
  auto p = dir.Write("f.bin", "0123456789");
  std::vector<uint8_t> all;
  ASSERT_TRUE(disk.ReadFile(p, all));
  EXPECT_EQ(std::string(all.begin(), all.end()), "0123456789");
  auto f = disk.OpenForReading(p);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Size(), 10u);
  char buf[4];
  ASSERT_TRUE(f->ReadAt(6, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_FALSE(f->ReadAt(7, buf, 4));
  EXPECT_FALSE(f->ReadAt(~0ull, buf, 1));
  EXPECT_FALSE(disk.OpenForReading(dir.path()));
  EXPECT_FALSE(disk.ReadFile(dir.path() / "missing", all));
}

TEST(FileSystem, AtomicReplaceKeepsTheOldFileUntilCommit) {
  DiskFileSystem disk;
  TempDir dir;
  auto p = dir.Write("config.txt", "old");
  {
    auto w = disk.BeginAtomicWrite(p);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->Write("new", 3));
    EXPECT_EQ(test::ReadFileBytes(p), "old");
    // Destroyed without Commit: the old file stays and no temporary is left.
  }
  EXPECT_EQ(test::ReadFileBytes(p), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  std::string bytes = "replaced";
  ASSERT_TRUE(disk.WriteFileAtomic(
      p, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  EXPECT_EQ(test::ReadFileBytes(p), "replaced");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_FALSE(disk.BeginAtomicWrite(dir.path() / "no/such/folder/x"));
}

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A game folder may ship a link (or a pipe) in the place of a file the engine
// writes, or of the atomic writer's temporary file as it used to be named
// (the target's name, ".tmp" and the process id): the file it points to is
// never written, and no write waits on a pipe.
TEST(FileSystem, WritesNeverGoThroughWhatStandsInTheFilesPlace) {
  enum Planted { kLinkAtFile, kLinkAtOldTempName, kPipeAtFile };
  enum Write { kAtomic, kStartAnew, kAppend };
  struct {
    const char* what;
    Planted planted;
    Write write;
    bool written;  // the bytes reach the file
  } cases[] = {
      {"atomic write over a link", kLinkAtFile, kAtomic, true},
      {"atomic write, link at the old temporary name", kLinkAtOldTempName, kAtomic, true},
      {"new log over a link", kLinkAtFile, kStartAnew, true},
      {"new log over a pipe", kPipeAtFile, kStartAnew, true},
      {"log line appended to a link", kLinkAtFile, kAppend, false},
      {"log line appended to a pipe", kPipeAtFile, kAppend, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path victim = dir.Write("elsewhere/victim.txt", "precious");
    const fs::path file = dir.path() / "ERRORLOG.txt";
    switch (c.planted) {
      case kLinkAtFile:
        fs::create_symlink(victim, file);
        break;
      case kLinkAtOldTempName:
        fs::create_symlink(victim, dir.path() / ("ERRORLOG.txt.tmp" + std::to_string(::getpid())));
        break;
      case kPipeAtFile:
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        break;
    }
    DiskFileSystem disk;
    const bool ok = c.write == kAtomic ? disk.WriteFileAtomic(file, Bytes("line"))
                                       : disk.AppendToFile(file, Bytes("line"), c.write == kStartAnew);
    EXPECT_EQ(ok, c.written) << c.what;
    EXPECT_EQ(test::ReadFileBytes(victim), "precious") << c.what;
    if (c.written) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what;
      EXPECT_EQ(test::ReadFileBytes(file), "line") << c.what;
    }
  }
}

TEST(FileSystem, AppendsToTheLogAndStartsItAnew) {
  TempDir dir;
  const fs::path log = dir.Write("ERRORLOG.txt", "old run\r\n");
  DiskFileSystem disk;
  ASSERT_TRUE(disk.AppendToFile(log, Bytes("one\r\n"), true));
  ASSERT_TRUE(disk.AppendToFile(log, Bytes("two\r\n"), false));
  EXPECT_EQ(test::ReadFileBytes(log), "one\r\ntwo\r\n");
  EXPECT_FALSE(disk.AppendToFile(dir.path() / "no/such/folder/log", Bytes("x"), true));
}

TEST(FileSystem, AFileTooLargeToReadWholeIsNotRead) {
  DiskFileSystem disk;
  TempDir dir;
  const fs::path p = dir.Write("config.txt", "");
  fs::resize_file(p, uint64_t{30} << 30);  // sparse: no disk space taken
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(disk.ReadFile(p, bytes));
  EXPECT_TRUE(bytes.empty());
  fs::resize_file(p, 16);
  EXPECT_TRUE(disk.ReadFile(p, bytes));
  EXPECT_EQ(bytes.size(), 16u);
}

TEST(FileSystem, ReadingAPipeInAFilesPlaceDoesNotWait) {
  DiskFileSystem disk;
  TempDir dir;
  const fs::path pipe = dir.path() / "data0.pack";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(disk.OpenForReading(pipe));
  EXPECT_FALSE(disk.ReadFile(pipe, bytes));
}

TEST(FileSystem, TemporaryNamesCannotBeGuessed) {
  DiskFileSystem disk;
  TempDir dir;
  const fs::path p = dir.path() / "config.txt";
  auto a = disk.BeginAtomicWrite(p);
  auto b = disk.BeginAtomicWrite(p);
  ASSERT_TRUE(a && b);
  const auto names = Entries(dir.path());
  ASSERT_EQ(names.size(), 2u);  // two temporaries, each of its own name
  for (const std::string& n : names) {
    EXPECT_EQ(n.rfind("config.txt.", 0), 0u) << n;
    EXPECT_EQ(n.find(std::to_string(::getpid())), std::string::npos) << n;
  }
  ASSERT_TRUE(a->Write("a", 1) && a->Commit());
  ASSERT_TRUE(b->Write("b", 1) && b->Commit());
  EXPECT_EQ(test::ReadFileBytes(p), "b");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"config.txt"});
}

// A process killed while writing leaves its temporary file; the next write
// of the same file removes it, but never the temporary of a writer that is
// still at work, nor those of other files.
TEST(FileSystem, TemporariesLeftByACrashGoAtTheNextWrite) {
  DiskFileSystem disk;
  TempDir dir;
  const fs::path p = dir.Write("config.txt", "old");
  const fs::path other = dir.path() / "config_pad.txt";
  auto crash = [](const fs::path& file) {
    pid_t child = ::fork();
    if (child == 0) {
      DiskFileSystem disk;
      auto w = disk.BeginAtomicWrite(file);
      if (w) w->Write("half", 4);
      ::_exit(w ? 0 : 1);  // as if killed: the writer is never destroyed
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(crash(p));
  ASSERT_TRUE(crash(other));
  ASSERT_EQ(Entries(dir.path()).size(), 3u);
  ASSERT_TRUE(crash(p));
  ASSERT_EQ(Entries(dir.path()).size(), 3u);  // the second crash's write removed the first's
  auto live = disk.BeginAtomicWrite(p);
  ASSERT_TRUE(live);
  EXPECT_EQ(Entries(dir.path()).size(), 3u);  // the stale one went, the live one came
  ASSERT_TRUE(disk.WriteFileAtomic(p, Bytes("new")));
  EXPECT_EQ(Entries(dir.path()).size(), 3u);  // the live writer's file stays
  ASSERT_TRUE(live->Write("newest", 6) && live->Commit());
  EXPECT_EQ(test::ReadFileBytes(p), "newest");
  const auto names = Entries(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "config.txt");
  EXPECT_EQ(names[1].rfind("config_pad.txt.", 0), 0u);  // another file's stays until it is written
}

TEST(FileSystem, RemovingAFileNeverGoesThroughALinkedFolder) {
  TempDir dir;
  const fs::path victim = dir.Write("elsewhere/BackUpSaveData.svd", "precious");
  dir.Write("SaveData/BackUpSaveData.svd", "backup");
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "LinkedSaveData");
  fs::create_symlink(victim, dir.path() / "SaveData/Linked.svd");
  DiskFileSystem disk;
  EXPECT_TRUE(disk.RemoveFile(dir.path() / "SaveData/BackUpSaveData.svd"));
  EXPECT_FALSE(dir.Exists("SaveData/BackUpSaveData.svd"));
  EXPECT_FALSE(disk.RemoveFile(dir.path() / "LinkedSaveData/BackUpSaveData.svd"));
  EXPECT_TRUE(disk.RemoveFile(dir.path() / "SaveData/Linked.svd"));  // the link itself
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "SaveData/Linked.svd")));
  EXPECT_EQ(test::ReadFileBytes(victim), "precious");
  EXPECT_FALSE(disk.RemoveFile(dir.path() / "SaveData/missing.svd"));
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
  DiskFileSystem disk;
  (void)disk.OpticalMediaRoots();
}

}  // namespace
}  // namespace kel::platform
