// Save slots (TKelSaveData), the system data file and the save folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/save_data.h"
#include "storage/save_folder.h"
#include "storage/scramble.h"
#include "storage/seal.h"
#include "storage/system_data_file.h"

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Sj;

// Checks that slots and system data come back as they were stored, and that damage is refused with
// a message and an offset. SampleSlot fills a slot and Saved turns it into a sealed file; Payload
// opens the seal to look at the bytes, and Reseal closes it around altered ones so that they reach
// the checks behind the seal. This key has to be the same for writing and reading, and one test
// loads with its neighbour to see that fail. The last tests cover which names a save folder
// accepts and how it finds files on disk.
constexpr uint32_t kKey = 0x123456;

Bytes Pseudo(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto& x : b) {
    // The same seed gives the same bytes in each run; the arithmetic wraps at 32 bits, which is
    // well defined for unsigned values.
    seed = seed * 1103515245u + 12345u;
    x = static_cast<uint8_t>((seed >> 16) % 23);  // repetitive: packing shrinks it
  }
  return b;
}

Bytes Saved(const TKelSaveData& d, bool scramble, bool pack) {
  MemoryStream out;
  EXPECT_TRUE(d.SaveToStream(out, scramble, pack));
  return out.Buffer();
}

// The payload of a sealed file, and the file sealed again around a payload
// (to plant damage that the seal would otherwise catch).
Bytes Payload(const Bytes& file) {
  MemoryStream in(file);
  auto p = UnsealStream(in);
  EXPECT_TRUE(p.has_value());
  return p ? p->Buffer() : Bytes{};
}
Bytes Reseal(const Bytes& payload) {
  MemoryStream out;
  SealStream(MemoryStream(payload), out);
  return out.Buffer();
}

void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

TKelSaveData SampleSlot(const Bytes& state) {
  TKelSaveData d(kKey);
  d.SetHeader(Sj("一つ目"), "two", "", Sj("四"), Sj("最新のメッセージ"), 46000.75);
  d.SetState(state);
  ThumbnailPicture pic{3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0, 0xFF808080u}};
  d.SetThumbnail(EncodeThumbnailBmp(pic));
  return d;
}

TEST(SaveSlot, HeaderFieldsStandAtTheirOffsetsWithTextsCutOnCharacters) {
  // 100 double-byte characters (200 bytes) keep 63 of them (126 bytes): 127
  // would cut the 64th in half. The log text keeps 30 characters.
  std::string long200;
  for (int i = 0; i < 100; ++i) long200 += Sj("あ");
  std::string log40;
  for (int i = 0; i < 40; ++i) log40 += Sj("い");
  TKelSaveData d(kKey);
  d.SetHeader(long200, std::string(200, 'x'), "abc", "", log40, 1.5);
  // Saving refuses a slot without a state, so even a test of the header has to set one.
  d.SetState({1, 2, 3});
  const Bytes p = Payload(Saved(d, true, false));
  ASSERT_GE(p.size(), kSaveHeaderSize);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data()), 16),
            std::string("KELSAVEDATA1\0\0\0\0", 16));
  EXPECT_EQ(p[16], 1);  // scrambled
  EXPECT_EQ(p[17], 0);  // not packed
  double t = 0;
  // Offset 18 is not a multiple of 8, so the value is copied out and not read through a double
  // pointer.
  std::memcpy(&t, p.data() + 18, 8);
  EXPECT_EQ(t, 1.5);
  // Four texts and the log text take 128 bytes each, one for the length and 127 for text: 26, 154,
  // 282, 410 and 538, ending at 666. The log text has the same room but is cut at 60 bytes.
  struct Field {
    size_t at;
    std::string text;
  } fields[] = {{26, long200.substr(0, 126)},
                {154, std::string(127, 'x')},
                {282, "abc"},
                {410, ""},
                {538, log40.substr(0, 60)}};
  for (const Field& f : fields) {
    SCOPED_TRACE(f.at);
    EXPECT_EQ(p[f.at], f.text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + f.at + 1), f.text.size()),
              f.text);
    for (size_t i = f.at + 1 + f.text.size(); i < f.at + 128; ++i) ASSERT_EQ(p[i], 0) << i;
  }
  for (size_t i = 666; i < 1024; ++i) ASSERT_EQ(p[i], 0) << i;
}

TEST(SaveSlot, RoundTripsPackedOrNotScrambledOrNot) {
  Bytes state = Pseudo(2000, 7);
  for (int i = 0; i < 1000; ++i) state.insert(state.end(), {'s', 'c', 'e', 'n', 'e', 0, 0, 0});
  const TKelSaveData d = SampleSlot(state);
  for (bool pack : {false, true}) {
    for (bool scramble : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pack " << pack << " scramble " << scramble);
      const Bytes file = Saved(d, scramble, pack);
      const Bytes p = Payload(file);
      EXPECT_EQ(p[16], scramble ? 1 : 0);
      EXPECT_EQ(p[17], pack ? 1 : 0);
      // The state as stored: packed is smaller; scrambled hides the plain bytes.
      uint32_t thumb = 0, stored = 0;
      // The thumbnail length stands at 1024 with its bytes from 1028, then come the state length
      // and the state. The sample picture makes 70 bytes, so the state length is at 1098 and the
      // state begins at 1102.
      std::memcpy(&thumb, p.data() + 1024, 4);
      std::memcpy(&stored, p.data() + 1028 + thumb, 4);
      const Bytes asStored(p.begin() + 1032 + thumb, p.begin() + 1032 + thumb + stored);
      if (pack) {
        EXPECT_LT(asStored.size(), state.size() / 2);
      } else {
        EXPECT_EQ(asStored == state, !scramble);
      }

      TKelSaveData back(kKey);
      MemoryStream in(file);
      SaveDataError err;
      // The loader is not told about packing or scrambling; it has to learn both from the file,
      // where bytes 16 and 17 record them.
      ASSERT_TRUE(back.LoadFromStream(in, true, true, true, &err)) << err.what;
      EXPECT_EQ(back.State(), state);
      EXPECT_EQ(back.Thumbnail(), d.Thumbnail());
      EXPECT_EQ(back.Header().texts[0], Sj("一つ目"));
      EXPECT_EQ(back.Header().texts[3], Sj("四"));
      EXPECT_EQ(back.Header().logText, Sj("最新のメッセージ"));
      EXPECT_EQ(back.Header().time, 46000.75);
      EXPECT_EQ(in.Position(), file.size());
    }
  }
}

TEST(SaveSlot, DamageIsRefusedWithWhatAndWhere) {
  const Bytes file = Saved(SampleSlot(Pseudo(3000, 3)), true, true);
  const Bytes p = Payload(file);
  uint32_t thumb = 0;
  std::memcpy(&thumb, p.data() + 1024, 4);
  const size_t stateLengthAt = 1028 + thumb;

  // Changes a copy of the payload and seals it again, so the seal matches and a later check has to
  // find the damage.
  auto withPayload = [&](auto change) {
    Bytes q = p;
    change(q);
    return Reseal(q);
  };
  // Offsets count in the payload, not in the sealed file, and the failures of the seal itself
  // report 0. A bad length is reported at the place where the length stands.
  struct Case {
    const char* name;
    Bytes file;
    std::string what;  // a part of the message
    size_t offset;
  } cases[] = {
      {"byte changed in a covered block",
       [&] {
         Bytes f = file;
         f[12 + 600] ^= 1;
         return f;
       }(),
       "checksum", 0},
      {"not sealed", Bytes(file.begin() + 1, file.end()), "seal magic", 0},
      {"cut short", Bytes(file.begin(), file.end() - 9), "seal damaged", 0},
      {"other magic", withPayload([](Bytes& q) { q[0] = 'k'; }), "magic", 0},
      {"thumbnail length past the end",
       withPayload([&](Bytes& q) { Put32(q, 1024, static_cast<uint32_t>(q.size())); }),
       "thumbnail length", 1024},
      {"state length past the end",
       withPayload([&](Bytes& q) { Put32(q, stateLengthAt, 0x7FFFFFFF); }), "state length",
       stateLengthAt},
      {"payload ends before the state length",
       withPayload([&](Bytes& q) { q.resize(stateLengthAt + 2); }), "before the state length",
       stateLengthAt},
      {"header cut", withPayload([](Bytes& q) { q.resize(500); }), "header cut short", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKelSaveData d(kKey);
    MemoryStream in(c.file);
    SaveDataError err;
    EXPECT_FALSE(d.LoadFromStream(in, true, true, false, &err));
    EXPECT_NE(err.what.find(c.what), std::string::npos) << err.what;
    EXPECT_EQ(err.offset, c.offset);
  }
  // Another game's key restores garbage that does not unpack.
  TKelSaveData other(kKey + 1);
  // The seal does not depend on the key, so it opens, and the failure comes at the packed state,
  // four bytes after the start of its length.
  MemoryStream in(file);
  SaveDataError err;
  EXPECT_FALSE(other.LoadFromStream(in, true, true, false, &err));
  EXPECT_NE(err.what.find("does not unpack"), std::string::npos) << err.what;
  EXPECT_EQ(err.offset, stateLengthAt + 4);
}

TEST(SaveSlot, ReadingHeadersAloneNeverUnpacksTheState) {
  // A slot whose packed state is garbage: its header and thumbnail still read.
  Bytes p = Payload(Saved(SampleSlot(Pseudo(3000, 5)), true, true));
  uint32_t thumb = 0;
  std::memcpy(&thumb, p.data() + 1024, 4);
  // The state length stays as it was and the file is sealed again, so the garbage shows up when
  // the state is unpacked and not before.
  for (size_t i = 1032 + thumb; i < p.size(); ++i) p[i] = 0xEE;
  const Bytes file = Reseal(p);
  TKelSaveData d(kKey);
  MemoryStream a(file);
  // The second flag asks for the state: the same file loads with false here and fails with true
  // below.
  ASSERT_TRUE(d.LoadFromStream(a, true, false, true));
  EXPECT_EQ(d.Header().texts[1], "two");
  EXPECT_FALSE(d.HasState());
  EXPECT_EQ(d.Thumbnail().size(), thumb);
  MemoryStream b(file);
  EXPECT_FALSE(d.LoadFromStream(b, true, true, false));
}

TEST(SaveSlot, NoStateNoSave) {
  TKelSaveData d(kKey);
  d.SetHeader("a", "b", "c", "d", "e", 0);
  MemoryStream out;
  EXPECT_FALSE(d.SaveToStream(out, true, false));
  // The refusal comes before the first byte is written, so no partial slot is left in the stream.
  EXPECT_EQ(out.Size(), 0u);
}

TEST(Thumbnail, FifteenBitBitmapBottomUpWithRowsPaddedToFourBytes) {
  // 3 x 2: rows of 6 bytes padded to 8; the bottom row comes first.
  ThumbnailPicture pic{3, 2, {0xFFF80000u, 0xFF00F800u, 0xFF0000F8u, 0x00FFFFFFu, 0, 0xFF080808u}};
  const Bytes bmp = EncodeThumbnailBmp(pic);
  ASSERT_EQ(bmp.size(), 54u + 16u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(bmp[at] | bmp[at + 1] << 8); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); };
  EXPECT_EQ(u32(2), bmp.size());
  EXPECT_EQ(u32(10), 54u);
  EXPECT_EQ(u32(18), 3u);
  EXPECT_EQ(u32(22), 2u);
  EXPECT_EQ(u16(28), 16u);
  EXPECT_EQ(u32(30), 0u);  // no compression, no bit fields: 5-5-5
  // Each channel keeps its top five bits and alpha is dropped. 0x08 >> 3 is 1, and 1 << 10 | 1 <<
  // 5 | 1 is 0x0421; red 0xF8 >> 3 is 31, and 31 << 10 is 0x7C00.
  const uint16_t bottom[] = {0x7FFF, 0x0000, 0x0421};
  const uint16_t top[] = {0x7C00, 0x03E0, 0x001F};
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(u16(54 + 2 * x), bottom[x]) << x;
    EXPECT_EQ(u16(62 + 2 * x), top[x]) << x;
  }
  // The bottom row's pixels end at 60, two bytes short of the top row at 62; the padding between
  // them is zero.
  EXPECT_EQ(u16(60), 0);
  EXPECT_TRUE(EncodeThumbnailBmp({}).empty());
}

TEST(SystemDataFile, RoundTripsAndNamesTheDamagedBlock) {
  SystemDataImage image;
  image.variables = Pseudo(5000, 11);
  image.viewLog = Pseudo(300, 12);
  image.readLog = Pseudo(40, 13);
  const Bytes file = EncodeSystemData(image, kKey);
  SystemDataImage back;
  SaveDataError err;
  ASSERT_TRUE(DecodeSystemData(file, kKey, back, &err)) << err.what;
  EXPECT_EQ(back.variables, image.variables);
  EXPECT_EQ(back.viewLog, image.viewLog);
  EXPECT_EQ(back.readLog, image.readLog);
  // The variable block is stored packed and scrambled.
  const Bytes p = Payload(file);
  uint32_t l1 = 0;
  std::memcpy(&l1, p.data(), 4);
  EXPECT_LT(l1, image.variables.size());

  // Three blocks follow one another, each behind a 4-byte length. The view log is stored in its
  // plain 300 bytes, which puts the next length at viewAt + 304.
  const size_t viewAt = 4 + l1, readAt = viewAt + 4 + 300;
  struct Case {
    const char* name;
    Bytes payload;
    std::string what;
    size_t offset;
  } cases[] = {
      {"variable length", [&] { Bytes q = p; Put32(q, 0, 1u << 30); return q; }(),
       "system variable block length", 0},
      {"files-seen length", [&] { Bytes q = p; Put32(q, viewAt, 100000); return q; }(),
       "files-seen log length", viewAt},
      {"lines-read missing", Bytes(p.begin(), p.begin() + static_cast<long>(readAt) + 2),
       "before the lines-read log", readAt},
      {"variables damaged", [&] { Bytes q = p; for (size_t i = 4; i < 20; ++i) q[i] = 0; return q; }(),
       "does not unpack", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveDataError e;
    EXPECT_FALSE(DecodeSystemData(Reseal(c.payload), kKey, back, &e));
    EXPECT_NE(e.what.find(c.what), std::string::npos) << e.what;
    // Variables that do not unpack are reported at 0, where the length of their block stands,
    // while a slot reports its state four bytes after the length.
    EXPECT_EQ(e.offset, c.offset);
  }
  SaveDataError e;
  EXPECT_FALSE(DecodeSystemData(Bytes{1, 2}, kKey, back, &e));
  EXPECT_NE(e.what.find("not a sealed file"), std::string::npos);
}

TEST(SaveFolderNames, OnlyPlainFileNamesAreTaken) {
  struct Case {
    // A std::string holds the name because one case has a zero byte inside; a C string would end
    // there and hide the rest.
    std::string name;
    bool refused;
  } cases[] = {
      {"SaveData0.svd", false},
      {Sj("ソ.svd"), false},  // ソ is 83 5C: its second byte is no separator
      {Sj("表示.dat"), false},  // 表 is 95 5C
      {".hidden", false},
      {"", true},
      {".", true},
      {"..", true},
      {"..\\SystemData.dat", true},
      {"../x", true},
      {"sub\\x.svd", true},
      {"sub/x.svd", true},
      {"\\abs.svd", true},
      {"/etc/passwd", true},
      {"C:x.svd", true},
      {"C:\\x.svd", true},
      {"\\\\server\\share\\x", true},
      {std::string("a\0b", 3), true},
      {"\x81/", true},  // a lead byte before "/": still a separator on disk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // RefusalOf gives null for a name it accepts. It is called without any folder object, so the
    // name alone decides.
    EXPECT_EQ(SaveFolder::RefusalOf(c.name) != nullptr, c.refused);
  }
}

TEST(SaveFolderFiles, WritesStayInsideAndFindNamesInAnyCase) {
  test::TempDir tmp;
  platform::DiskFileSystem disk;
  SaveFolder saves(disk);
  // Neither game nor SaveData exists yet, so Create has to make the parent too.
  ASSERT_TRUE(saves.Create(tmp.path() / "game" / "SaveData"));
  const Bytes data = {1, 2, 3};
  EXPECT_TRUE(saves.Write("QuickSaveData.svd", data));
  EXPECT_TRUE(saves.Exists("quicksavedata.SVD"));
  Bytes back;
  EXPECT_TRUE(saves.Read("QUICKSAVEDATA.svd", back));
  EXPECT_EQ(back, data);
  // Written again under another case: the one file is replaced.
  EXPECT_TRUE(saves.Write("quicksavedata.svd", Bytes{9}));
  // The first spelling stays on disk with the new content; a second file would leave two versions
  // under what counts as one name.
  EXPECT_EQ(tmp.Read("game/SaveData/QuickSaveData.svd"), "\x09");
  EXPECT_FALSE(tmp.Exists("game/SaveData/quicksavedata.svd"));

  // From SaveData the first two would land in game/outside.svd, and the third is absolute. Remove
  // has to refuse them just as Write does.
  for (const char* hostile : {"..\\outside.svd", "../outside.svd", "/tmp/outside.svd"}) {
    EXPECT_FALSE(saves.Write(hostile, data)) << hostile;
    EXPECT_FALSE(saves.Remove(hostile)) << hostile;
  }
  EXPECT_FALSE(tmp.Exists("game/outside.svd"));
  EXPECT_TRUE(saves.Remove("QUICKSAVEDATA.SVD"));
  EXPECT_FALSE(saves.Exists("QuickSaveData.svd"));
  // A file in the folder's place: the folder cannot be made.
  tmp.Write("blocked", "x");
  SaveFolder blocked(disk);
  EXPECT_FALSE(blocked.Create(tmp.path() / "blocked" / "SaveData"));
  // After a failed Create the object stays unready, and Write refuses even a plain name.
  EXPECT_FALSE(blocked.Ready());
  EXPECT_FALSE(blocked.Write("a.svd", data));
}

}  // namespace
}  // namespace kel
