// Pack archives and their indexes, read back through TFilePack and
// THashFilePack.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "fixtures/pack_fixture.h"
#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "storage/file_pack.h"
#include "storage/storage_error.h"
#include "storage/storage_messages.h"

namespace kel {
namespace {

using test::PackOptions;
using test::TempDir;
using test::WritePackFile;

// The phrase has 17 characters and 7 shares no factor with 17, so seed 7 visits each of them
// before repeating. The text is thus periodic and packs well, yet is not a plain run: it begins
// with characters 0, 7, 14 and 4.
std::string Body(size_t n, int seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>("kel visual novel "[(i * seed) % 17]);
  return s;
}

// Tests refer to these by place: element 0 is the start script, element 2 the big member, and the
// last one is dropped to make a shorter index. The mixed-case names exercise name folding;
// "empty.txt" has no bytes and "seven.bin" is too short for one whole 8-byte block.
const std::vector<PackMember> kMembers = {
    {"Startup.s", "@@TOP\r\n\\end\r\n"},
    {"System\\etc\\Game.dat", "ScreenWidth=640\r\n"},
    {"bg\\sky.bmp", Body(20000, 7)},
    {"empty.txt", ""},
    {"seven.bin", "1234567"},
};

// Reads a member that is expected to exist. A missing one is recorded under its name and gives an
// empty string, so the caller's comparison still runs.
std::string Read(THashFilePack& p, std::string_view name) {
  auto s = p.Read(name);
  EXPECT_TRUE(s.has_value()) << name;
  if (!s) return {};
  EXPECT_EQ(s->Position(), 0u);
  return std::string(s->View());
}

TEST(FilePack, EveryFlagCombinationReadsBack) {
  platform::DiskFileSystem disk;
  for (bool compress : {false, true})
    for (bool scramble : {false, true})
      for (bool index : {false, true}) {
        // A new folder for each combination, so that an index written for one cannot be picked up
        // beside the pack of the next.
        TempDir dir;
        WritePackFile(dir.path() / "data0.pack", kMembers, {compress, scramble, index});
        // The path has no extension: the pack is found as data0.pack, and the index, when there is
        // one, as data0.hash beside it.
        THashFilePack p(disk, dir.path() / "data0", true);
        ASSERT_NE(p.Pack(), nullptr);
        EXPECT_EQ(p.Index() != nullptr, index);
        for (const auto& m : kMembers) {
          EXPECT_TRUE(p.Exists(m.name));
          EXPECT_EQ(Read(p, m.name), m.bytes) << m.name << compress << scramble << index;
        }
        EXPECT_TRUE(p.Exists("SYSTEM\\ETC\\GAME.DAT"));
        EXPECT_FALSE(p.Exists("missing.png"));
        EXPECT_FALSE(p.Read("missing.png").has_value());
        // The big member really went through the flags.
        int i = p.Pack()->IndexOf("bg\\sky.bmp");
        EXPECT_EQ(p.Pack()->Record(i).packed != 0, compress);
        EXPECT_EQ(p.Pack()->Record(i).scrambled != 0, scramble);
      }
}

TEST(FilePack, IndexDecidesWhenPresent) {
  platform::DiskFileSystem disk;
  TempDir dir;
  WritePackFile(dir.path() / "data1.pack", kMembers);
  // An index that lacks "seven.bin".
  std::vector<PackMember> fewer(kMembers.begin(), kMembers.end() - 1);
  test::WriteFileBytes(dir.path() / "data1.hash", WriteIndexToMemory(fewer).View());
  THashFilePack p(disk, dir.path() / "data1", false);
  // The archive still holds the member, but the combined view answers from the index alone and
  // does not fall back to the archive's own directory.
  EXPECT_TRUE(p.Pack()->Exists("seven.bin"));
  EXPECT_FALSE(p.Exists("seven.bin"));
  EXPECT_FALSE(p.Read("seven.bin").has_value());
  EXPECT_EQ(Read(p, "startup.s"), kMembers[0].bytes);

  // Neither file: nothing exists.
  THashFilePack none(disk, dir.path() / "data9", true);
  // Absent files are not an error at construction: the object exists with a null pack, and lookups
  // and reads simply find nothing.
  EXPECT_EQ(none.Pack(), nullptr);
  EXPECT_FALSE(none.Exists("startup.s"));
  EXPECT_FALSE(none.Read("startup.s").has_value());
}

TEST(FilePack, ChecksumVerification) {
  platform::DiskFileSystem disk;
  for (bool compress : {false, true}) {
    TempDir dir;
    auto file = WritePackFile(dir.path() / "data0.pack", kMembers, {compress, false, false});
    std::string bytes = test::ReadFileBytes(file);
    // Damage one byte inside the whole 8-byte blocks of the big member.
    TFilePack probe(disk, file, false);
    int i = probe.IndexOf("bg\\sky.bmp");
    // Offset 9 lies in the second 8-byte block of the stored bytes, which the checksum covers; in
    // a trailing part block the change would go unnoticed. XOR with a nonzero value is certain to
    // alter the byte.
    bytes[static_cast<size_t>(probe.Record(i).offset) + 9] ^= 0x5A;
    test::WriteFileBytes(file, bytes);

    THashFilePack p(disk, dir.path() / "data0", true);
    std::vector<std::string> reported;
    p.Pack()->OnChecksumError = [&](const std::string& n) { reported.push_back(n); };
    p.Pack()->Verify = true;
    // With verification on, a mismatch gives no value and calls the handler once with the member's
    // name; it does not throw. The read of an intact member afterwards must add no report.
    EXPECT_FALSE(p.Read("bg\\sky.bmp").has_value());
    EXPECT_EQ(reported, std::vector<std::string>{"bg\\sky.bmp"});
    EXPECT_EQ(Read(p, "startup.s"), kMembers[0].bytes);
    EXPECT_EQ(reported.size(), 1u);

    // Unverified, the damaged bytes come back (plain) or fail to unpack with
    // the pack's read error naming the file asked for.
    p.Pack()->Verify = false;
    if (!compress) {
      std::string got = Read(p, "bg\\sky.bmp");
      EXPECT_NE(got, kMembers[2].bytes);
      EXPECT_EQ(got.size(), kMembers[2].bytes.size());
    } else {
      try {
        // Asks in another letter case than the stored name, so the message check below can tell
        // that the error repeats the caller's spelling.
        auto s = p.Read("BG\\sky.bmp");
        // Byte pair data may still expand to the right length; then it differs.
        ASSERT_TRUE(s.has_value());
        EXPECT_NE(std::string(s->View()), kMembers[2].bytes);
      } catch (const StorageError& e) {
        EXPECT_EQ(std::string(e.what()), storage_text::PackReadFailed() + "BG\\sky.bmp");
      }
    }
  }
}

TEST(FilePack, FooterMagic) {
  platform::DiskFileSystem disk;
  TempDir dir;
  auto file = WritePackFile(dir.path() / "a.pack", kMembers);
  std::string bytes = test::ReadFileBytes(file);
  // The footer is the last 28 bytes: 16 for the magic text, 4 for the member count at offset 16
  // and 8 for the directory offset at 20.
  size_t magic = bytes.size() - 28;
  std::memcpy(bytes.data() + magic, "FILEPACKVER1.0", 14);  // compared without regard to case
  test::WriteFileBytes(file, bytes);
  EXPECT_EQ(TFilePack(disk, file, true).Count(), kMembers.size());
  // A file without the magic is treated as a pack with no members and no directory, not as an
  // error. The same goes for a file shorter than the footer and for one that is absent.
  bytes[magic] = 'x';
  test::WriteFileBytes(file, bytes);
  TFilePack wrong(disk, file, true);
  EXPECT_EQ(wrong.Count(), 0u);
  EXPECT_FALSE(wrong.HasDirectory());
  test::WriteFileBytes(file, "tiny");
  EXPECT_EQ(TFilePack(disk, file, true).Count(), 0u);
  EXPECT_EQ(TFilePack(disk, dir.path() / "absent.pack", true).Count(), 0u);
}

TEST(FilePack, DamagedDirectoryOrExtentsAreRefused) {
  platform::DiskFileSystem disk;
  TempDir dir;
  auto file = WritePackFile(dir.path() / "data0.pack", kMembers);
  const std::string good = test::ReadFileBytes(file);
  const size_t footer = good.size() - 28;
  // Each patch starts from the intact bytes, so damage from one case never carries over to the
  // next.
  auto patch = [&](size_t at, const void* v, size_t n) {
    std::string b = good;
    std::memcpy(b.data() + at, v, n);
    test::WriteFileBytes(file, b);
  };
  // The file's own size as directory offset puts the directory just behind the last byte.
  int64_t past = static_cast<int64_t>(good.size());
  int64_t negative = -1;
  int32_t many = 1000000, minus = -3;
  struct {
    const char* what;
    size_t at;
    const void* value;
    size_t n;
  } directory[] = {
      {"directory past the end", footer + 20, &past, 8},
      {"negative directory offset", footer + 20, &negative, 8},
      {"count larger than the directory", footer + 16, &many, 4},
      {"negative count", footer + 16, &minus, 4},
  };
  for (const auto& c : directory) {
    patch(c.at, c.value, c.n);
    // Unlike a wrong magic, a recognised footer with impossible numbers throws, and the combined
    // view lets that error through.
    EXPECT_THROW(TFilePack(disk, file, true), StorageError) << c.what;
    EXPECT_THROW(THashFilePack(disk, dir.path() / "data0", true), StorageError) << c.what;
  }

  // A member whose extent leaves the file: the pack opens, that member fails
  // to read with the pack's read error, the others read.
  int64_t dirOffset;
  std::memcpy(&dirOffset, good.data() + footer + 20, 8);
  // Close to the largest int32_t, so adding the member's offset in 32 bits could wrap and make the
  // extent look small.
  int32_t huge = 0x7FFFFFF0;
  // The first directory entry is "startup.s": Str16 name, then its record.
  size_t lengthField = static_cast<size_t>(dirOffset) + 2 + 9 + 8;
  // The field lies past the two-byte name length, the 9 characters of "startup.s" and the first 8
  // bytes of the record.
  patch(lengthField, &huge, 4);
  THashFilePack p(disk, dir.path() / "data0", true);
  try {
    p.Read("Startup.s");
    // Reached only if the read returns at all: a broken extent has to throw, not report the member
    // as missing.
    ADD_FAILURE();
  } catch (const StorageError& e) {
    EXPECT_EQ(std::string(e.what()), storage_text::PackReadFailed() + "Startup.s");
  }
  EXPECT_EQ(Read(p, "seven.bin"), "1234567");
}

// A footer that puts the directory far before the end of a big (sparse) file
// is damage: the directory is not read into memory.
TEST(FilePack, ADirectoryLargerThanAnyPackNeedsIsRefusedUnread) {
  platform::DiskFileSystem disk;
  TempDir dir;
  auto file = WritePackFile(dir.path() / "data0.pack", kMembers);
  std::string footer = test::ReadFileBytes(file);
  // Keeps only the genuine footer, so the magic and count stay valid and the directory offset is
  // the one thing changed.
  footer.erase(0, footer.size() - kPackFooterSize);
  const int64_t start = 0;
  std::memcpy(footer.data() + 20, &start, 8);
  // With the directory starting at 0, it would span all but the footer: the limit plus 1 MiB less
  // the footer size, which is over the limit.
  const uint64_t size = kMaxPackDirectoryBytes + (uint64_t{1} << 20);
  // Growing the file fills the gap with zeros, which need not take up disk space where sparse
  // files are supported. The footer is then appended so that it ends the file.
  std::filesystem::resize_file(file, size - kPackFooterSize);
  {
    // The inner scope closes the stream, so the footer is on disk before the size is checked and
    // the pack opened.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(footer.data(), static_cast<std::streamsize>(footer.size()));
  }
  ASSERT_EQ(std::filesystem::file_size(file), size);
  try {
    TFilePack pack(disk, file, true);
    ADD_FAILURE();
  } catch (const StorageError& e) {
    // The text is checked because a zero-filled directory could also be refused for other damage,
    // and the type of the error would not show which.
    EXPECT_NE(std::string(e.what()).find("the directory is too large"), std::string::npos);
  }
}

TEST(FilePack, MembersReadWithoutKeepingTheFileOpen) {
  platform::DiskFileSystem disk;
  TempDir dir;
  WritePackFile(dir.path() / "Data3.pack", kMembers, {true, true, true});
  THashFilePack p(disk, dir.path() / "Data3", false);
  for (int round = 0; round < 3; ++round) EXPECT_EQ(Read(p, "seven.bin"), "1234567");
  // Indexes just outside the range on either side give no value instead of throwing.
  EXPECT_FALSE(p.Pack()->ReadByIndex(-1).has_value());
  EXPECT_FALSE(p.Pack()->ReadByIndex(static_cast<int>(kMembers.size())).has_value());
}

}  // namespace
}  // namespace kel
