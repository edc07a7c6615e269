// The record serializer: one Sync per record writes and reads the same bytes;
// damaged or short data stops the reader without reading past the end.
#include "storage/record_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/hex_bytes.h"
#include "text/cp932.h"

namespace kel {
namespace {

using test::HexBytes;

// A sample record of the engine's own design, at version 2 (the level field
// came with version 2).
struct Sample {
  static constexpr uint16_t kVersion = 2;
  std::string name;
  int32_t x = 0;
  uint8_t flag = 0;
  std::string note;
  std::vector<int16_t> points;
  std::vector<std::string> tags;
  int32_t level = -1;
};

template <typename Io, RecordOf<Sample> R>
void Sync(Io& io, R& r, uint16_t version = Sample::kVersion) {
  const uint16_t v = io.Version(version);
  io.ShortString(r.name, 7);
  io.Field(r.x);
  io.Field(r.flag);
  io.Str16(r.note);
  uint16_t n = static_cast<uint16_t>(r.points.size());
  io.Count(n, sizeof(int16_t), 100);
  if constexpr (Io::kLoading)
    io.Values(r.points, n);
  else
    io.Values(r.points);
  uint8_t tags = static_cast<uint8_t>(r.tags.size());
  io.Count(tags, 2, 255);
  if constexpr (Io::kLoading) r.tags.resize(io.Ok() ? tags : 0);
  for (auto& t : r.tags) io.Str16(t);
  if (v >= 2) io.Field(r.level);
}

Sample Filled() {
  Sample s;
  s.name = "ab";
  s.x = -2;
  s.flag = 7;
  s.note = "hi";
  s.points = {1, -1};
  s.tags = {"t", ""};
  s.level = 9;
  return s;
}

const char* kFilledHex =
    "0200"             // version
    "02 6162 00*5 "    // name: length, bytes, zeros to the capacity
    "feffffff 07"      // x, flag
    "0200 6869"        // note
    "0200 0100 ffff"   // two points
    "02 0100 74 0000"  // two tags
    "09000000";        // level

std::string Saved(const Sample& s, uint16_t version = Sample::kVersion) {
  MemoryStream out;
  RecordWriter w(out);
  Sync(w, s, version);
  return std::string(out.View());
}

TEST(RecordIo, OneSyncWritesAndReadsTheSameBytes) {
  const std::string bytes = Saved(Filled());
  EXPECT_EQ(bytes, HexBytes(kFilledHex));
  MemoryStream in(bytes);
  RecordReader r(in);
  Sample back;
  Sync(r, back);
  ASSERT_TRUE(r.Ok()) << r.Error();
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_EQ(Saved(back), bytes);
  EXPECT_EQ(back.points, (std::vector<int16_t>{1, -1}));
  EXPECT_EQ(back.tags, (std::vector<std::string>{"t", ""}));
}

TEST(RecordIo, EveryCutFailsWithoutReadingPastTheEnd) {
  const std::string bytes = Saved(Filled());
  for (size_t n = 0; n < bytes.size(); ++n) {
    MemoryStream in(bytes.substr(0, n));
    RecordReader r(in);
    Sample back;
    Sync(r, back);
    EXPECT_FALSE(r.Ok()) << n;
    EXPECT_LE(in.Position(), n);
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_LE(back.tags.size(), 2u);
  }
}

TEST(RecordIo, VersionsGateLaterFieldsAndNewerOnesAreRefused) {
  // A version 1 record has no level: it reads whole, level keeps its value.
  const std::string v1 = Saved(Filled(), 1);
  EXPECT_EQ(v1.size(), HexBytes(kFilledHex).size() - 4);
  MemoryStream in(v1);
  RecordReader r(in);
  Sample back;
  Sync(r, back);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(back.level, -1);
  EXPECT_EQ(back.x, -2);
  struct Case {
    uint16_t stored;
  } refused[] = {{0}, {3}, {0xFFFF}};
  for (const Case& c : refused) {
    std::string bytes = Saved(Filled());
    bytes[0] = static_cast<char>(c.stored & 0xFF);
    bytes[1] = static_cast<char>(c.stored >> 8);
    MemoryStream m(bytes);
    RecordReader rr(m);
    Sample s;
    Sync(rr, s);
    EXPECT_FALSE(rr.Ok()) << c.stored;
    EXPECT_STREQ(rr.Error(), "unknown record version");
    EXPECT_EQ(s.x, 0) << "nothing after a refused version is read";
  }
}

TEST(RecordIo, CountsTheBytesCannotHoldAreRefusedBeforeAnyAllocation) {
  struct Case {
    const char* what;
    std::string bytes;  // a count as int32, then what follows
    int64_t max;
  } cases[] = {
      {"negative", HexBytes("ffffffff"), 1000},
      {"above the maximum", HexBytes("e9030000") + std::string(4000, 'x'), 1000},
      {"more than the bytes left", HexBytes("ffffff7f 0000"), INT32_MAX},
  };
  for (const Case& c : cases) {
    MemoryStream in(c.bytes);
    RecordReader r(in);
    int32_t n = 5;
    r.Count(n, 4, c.max);
    EXPECT_FALSE(r.Ok()) << c.what;
    EXPECT_EQ(n, 0) << c.what;
    std::vector<int32_t> values;
    r.Values(values, 1u << 30);  // a stopped reader reads and allocates nothing
    EXPECT_TRUE(values.empty());
  }
  MemoryStream in(HexBytes("02000000 01000000 02000000"));
  RecordReader r(in);
  int32_t n = 0;
  r.Count(n, 4, 2);
  std::vector<int32_t> values;
  r.Values(values, static_cast<size_t>(n));
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(values, (std::vector<int32_t>{1, 2}));
}

TEST(RecordIo, ShortStringsCutOnCharactersAndHoldOrRefuseLongLengths) {
  // Writing: cut to the capacity on a character boundary, rest zeros.
  const std::string kana = text::Utf8ToCp932("あいう");  // three double-byte characters
  struct WriteCase {
    std::string text;
    size_t capacity;
    std::string hex;
  } writes[] = {
      {"", 3, "00 000000"},
      {"abcd", 3, "03 616263"},
      {kana, 5, "04 82a082a2 00"},  // not the lead byte of the third
      {std::string(300, 'z'), 255, "ff 7a*255"},
  };
  for (const WriteCase& c : writes) {
    MemoryStream out;
    RecordWriter w(out);
    w.ShortString(c.text, c.capacity);
    EXPECT_EQ(std::string(out.View()), HexBytes(c.hex)) << c.hex;
  }
  // Reading a stored length above the capacity.
  struct ReadCase {
    Overlong overlong;
    bool ok;
    std::string text;
  } reads[] = {{Overlong::kClamp, true, "abc"}, {Overlong::kRefuse, false, "kept"}};
  for (const ReadCase& c : reads) {
    MemoryStream in(HexBytes("c8 616263 11"));
    RecordReader r(in);
    std::string text = "kept";
    r.ShortString(text, 3, c.overlong);
    EXPECT_EQ(r.Ok(), c.ok);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(in.Position(), 4u) << "the field is four bytes either way";
  }
}

}  // namespace
}  // namespace kel
