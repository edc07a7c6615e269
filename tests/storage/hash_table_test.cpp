// THashTable: buckets, records, the cache and the saved image.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/false_warnings.h"
#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/hash_table.h"
#include "storage/scramble.h"
#include "storage/storage_error.h"
#include "storage/storage_messages.h"
#include "storage/str16.h"

namespace kel {
namespace {

// Follows THashTable from single names to its saved image. Put and Record store and fetch 4-byte
// values and check the result on the way, and Image saves a table and rewinds the stream so that a
// second table can load it. A loading table must be built with the bucket count of the saved one.
// For damaged images, ImageOf wraps a hand-made body in a header whose fields may disagree with
// it, so that one rule at a time is broken.
uint32_t Record(THashTable& t, std::string_view name) {
  uint32_t v = 0;
  EXPECT_TRUE(t.Get(name, &v, 4)) << name;
  return v;
}

void Put(THashTable& t, std::string_view name, uint32_t v) { ASSERT_TRUE(t.Add(name, &v, 4)); }

MemoryStream Image(const THashTable& t) {
  MemoryStream s;
  t.SaveToStream(&s);
  s.Seek(0);
  return s;
}

TEST(HashTable, BucketsIgnoreCaseAndPositionMultiplier) {
  THashTable t(512);
  EXPECT_EQ(t.HashOf("System\\ETC\\Game.DAT"), t.HashOf("system\\etc\\game.dat"));
  // 97 * 1 + 98 * 2 = 293, which is below 512 and so is the bucket itself; positions count from 1.
  EXPECT_EQ(t.HashOf("ab"), ('a' * 1 + 'b' * 2) % 512);
  // The byte at position 256 is multiplied by 0.
  std::string a(255, 'x'), b = a;
  a += 'A';
  b += 'z';
  EXPECT_EQ(t.HashOf(a), t.HashOf(b));
  EXPECT_NE(t.HashOf(a + "q"), t.HashOf(a + "r"));
  // Long names of high bytes pass 2^31 and must still land in a bucket.
  for (size_t n : {40000u, 65535u}) {
    std::string big(n, '\xFC');
    int32_t h = t.HashOf(big);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 512);
    Put(t, big, 7);
    EXPECT_EQ(Record(t, big), 7u);
  }
}

TEST(HashTable, AddOverwritesInPlace) {
  THashTable t(256);
  Put(t, "Label1", 1);
  Put(t, "label2", 2);
  Put(t, "LABEL1", 10);
  EXPECT_EQ(t.Count(), 2u);
  EXPECT_EQ(Record(t, "label1"), 10u);
  EXPECT_EQ(Record(t, "Label2"), 2u);
  // The overwritten record keeps its place: first in the data area.
  uint32_t first;
  std::memcpy(&first, t.DataArea().data(), 4);
  EXPECT_EQ(first, 10u);
  // Two records of 4 bytes: the second value for the first name was written over the old one, not
  // appended.
  EXPECT_EQ(t.DataArea().size(), 8u);
  EXPECT_TRUE(t.Get("LaBeL2", nullptr, 4));
  EXPECT_FALSE(t.Get("label3", nullptr, 0));
  // Names that differ only in the second byte of a double-byte character
  // ("ア" 0x83 0x41 and 0x83 0x61) are different names.
  Put(t, "\x83\x41", 5);
  // 0x41 and 0x61 are "A" and "a" on their own, so ignoring case has to step over whole
  // double-byte characters.
  EXPECT_FALSE(t.Get("\x83\x61", nullptr, 4));
  t.Clear();
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_FALSE(t.Get("label1", nullptr, 4));
}

TEST(HashTable, CacheNeverOutlivesItsTable) {
  // More names than the 32 cache places, looked up in mixed order.
  THashTable t(256);
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (uint32_t i = 0; i < 100; ++i) Put(t, "n" + std::to_string(i), i);
  KEL_GCC12_FALSE_WARNING_END
  for (uint32_t i = 0; i < 100; i += 7) EXPECT_EQ(Record(t, "N" + std::to_string(i)), i);
  // i is unsigned: after 0 it wraps to the largest value, fails i < 100 and ends the loop.
  for (uint32_t i = 99; i < 100; --i) EXPECT_EQ(Record(t, "n" + std::to_string(i)), i);
}

TEST(HashTable, FullTableRefusesNewNames) {
  THashTable t(512);
  for (uint32_t i = 0; i < THashTable::kMaxEntries; ++i) {
    uint16_t v = static_cast<uint16_t>(i);
    ASSERT_TRUE(t.Add(std::to_string(i), &v, 2));
  }
  uint16_t v = 1;
  EXPECT_FALSE(t.Add("one more", &v, 2));
  EXPECT_EQ(t.Count(), THashTable::kMaxEntries);
  EXPECT_FALSE(t.Get("one more", nullptr, 2));
}

TEST(HashTable, ImageRoundTrip) {
  THashTable t(256);
  // 500 names in 256 buckets force some buckets to hold several names, so the image has to carry
  // whole lists.
  for (uint32_t i = 0; i < 500; ++i) Put(t, "Scene\\" + std::to_string(i) + ".s", i * 3);
  MemoryStream image = Image(t);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Data()), 10), "HashVer1.2");
  THashTable back(256);
  ASSERT_TRUE(back.LoadFromStream(&image));
  EXPECT_EQ(back.Count(), 500u);
  for (uint32_t i = 0; i < 500; i += 13) EXPECT_EQ(Record(back, "scene\\" + std::to_string(i) + ".s"), i * 3);
  EXPECT_FALSE(back.LoadFromStream(nullptr));
  EXPECT_FALSE(t.SaveToStream(nullptr));
  // An empty table saves and loads too.
  THashTable empty(256);
  MemoryStream e = Image(empty);
  ASSERT_TRUE(back.LoadFromStream(&e));
  // back held 500 names before this load, so loading replaces the old entries and does not add to
  // them.
  EXPECT_EQ(back.Count(), 0u);
}

TEST(HashTable, ImageHeaderChecks) {
  THashTable t(256);
  Put(t, "a", 1);
  MemoryStream image = Image(t);
  {
    THashTable other(512);
    MemoryStream s = image;
    try {
      other.LoadFromStream(&s);
      ADD_FAILURE();
    } catch (const StorageError& e) {
      EXPECT_EQ(e.what(), storage_text::WrongTableSize());
    }
  }
  {
    MemoryStream s = image;
    std::memcpy(s.Data(), "HASHVER1.2", 10);  // the magic ignores case
    THashTable back(256);
    ASSERT_TRUE(back.LoadFromStream(&s));
    EXPECT_EQ(Record(back, "A"), 1u);
  }
  {
    MemoryStream s = image;
    s.Data()[3] = 'x';
    THashTable back(256);
    try {
      back.LoadFromStream(&s);
      ADD_FAILURE();
    } catch (const StorageError& e) {
      EXPECT_EQ(e.what(), storage_text::WrongHeader());
    }
  }
}

// An image with the given plain body and header fields.
MemoryStream ImageOf(const MemoryStream& body, int32_t entries, int32_t dataLength,
                     int32_t bodyDelta = 0) {
  // The body is packed first and scrambled second, so a loader has to unscramble before it can
  // unpack.
  MemoryStream packed = BlockPack(body.Bytes());
  ScrambleBlock(packed.Data(), packed.Size(), false, codec::kHashIndexSeed);
  MemoryStream s;
  s.Write("HashVer1.2\0\0\0\0\0\0", 16);
  // Bucket count, entry count, data length and body length. bodyDelta makes the last one differ
  // from the bytes that follow: 1 claims a byte past the end.
  int32_t fields[4] = {4, entries, dataLength, static_cast<int32_t>(packed.Size()) + bodyDelta};
  s.Write(fields, sizeof fields);
  s.Write(packed.Data(), packed.Size());
  s.Seek(0);
  return s;
}

TEST(HashTable, DamagedImagesAreRefused) {
  // Lists bucket 0 with count names that share one offset, then three empty buckets, then the
  // data. x0 belongs in bucket 0 of 4, since 120 * 1 + 48 * 2 = 216 is a multiple of 4, so the
  // edge case at the end can find it by name.
  auto body = [](uint16_t count, int64_t offset, size_t dataBytes) {
    MemoryStream b;
    b.WriteLE(count);
    for (uint16_t i = 0; i < count; ++i) {
      WriteStr16(b, "x" + std::to_string(i));
      b.WriteLE(offset);
    }
    for (int k = 1; k < 4; ++k) b.WriteLE(uint16_t{0});
    for (size_t i = 0; i < dataBytes; ++i) b.WriteLE(uint8_t{1});
    return b;
  };
  // The count promises three names, but the body ends after the first, before its offset.
  MemoryStream cutList;
  cutList.WriteLE(uint16_t{3});
  WriteStr16(cutList, "only one");
  struct Case {
    const char* what;
    MemoryStream image;
  } cases[] = {
      {"header cut short", MemoryStream(std::string("HashVer1.2"))},
      {"body past the end", ImageOf(body(1, 0, 4), 1, 4, 1)},
      {"negative body length", ImageOf(body(1, 0, 4), 1, 4, -100000)},
      {"bucket list cut short", ImageOf(cutList, 3, 0)},
      {"data area past the body", ImageOf(body(1, 0, 4), 1, 8)},
      {"negative data length", ImageOf(body(1, 0, 4), 1, -1)},
      {"record outside the data area", ImageOf(body(1, 9, 4), 1, 4)},
      {"negative record offset", ImageOf(body(1, -4, 4), 1, 4)},
      {"body not a packed stream", [] {
         MemoryStream s;
         s.Write("HashVer1.2\0\0\0\0\0\0", 16);
         int32_t fields[4] = {4, 0, 0, 16};
         s.Write(fields, sizeof fields);
         s.Write(std::string(16, '\x55'));
         s.Seek(0);
         return s;
       }()},
  };
  for (auto& c : cases) {
    THashTable t(4);
    // Starts with a name in the table, so a count of 0 afterwards shows that a refused image
    // leaves it empty, with neither old nor new names.
    Put(t, "kept?", 1);
    EXPECT_THROW(t.LoadFromStream(&c.image), StorageError) << c.what;
    EXPECT_EQ(t.Count(), 0u) << c.what;
  }
  // A record at the very end of its data area is present but holds no bytes.
  MemoryStream edge = ImageOf(body(1, 4, 4), 1, 4);
  THashTable t(4);
  ASSERT_TRUE(t.LoadFromStream(&edge));
  EXPECT_TRUE(t.Get("x0", nullptr, 0));
  EXPECT_FALSE(t.Get("x0", nullptr, 4));
}

}  // namespace
}  // namespace kel
