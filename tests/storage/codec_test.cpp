// Str16 strings, the block compressor, the scramblers, the checksum and the
// sealed envelope.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "storage/block_pack.h"
#include "storage/codec_constants.h"
#include "storage/scramble.h"
#include "storage/seal.h"
#include "storage/storage_error.h"
#include "storage/str16.h"

namespace kel {
namespace {

using Bytes = std::vector<uint8_t>;

// A linear congruential sequence whose uint32_t arithmetic wraps by design, so the same seed gives
// the same bytes on each run and a failure can be repeated. A small alphabet, such as 16, makes
// equal neighbouring pairs common and gives the packer something to replace; the default 256 is
// close to noise.
Bytes Pseudo(size_t n, uint32_t seed, int alphabet = 256) {
  Bytes b(n);
  for (auto& x : b) {
    seed = seed * 1103515245u + 12345u;
    // The value comes from the upper half of the seed because the low bits of such a generator
    // repeat after short periods.
    x = static_cast<uint8_t>((seed >> 16) % alphabet);
  }
  return b;
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A refused stream is recorded as a failure and turned into empty bytes, so the caller's
// comparison still runs and no empty optional is dereferenced.
Bytes Unpacked(const Bytes& packed) {
  auto r = BlockUnpack(std::span<const uint8_t>(packed));
  EXPECT_TRUE(r.has_value());
  return r ? r->Buffer() : Bytes{};
}

// A pair table in the plain form: two runs of 128 entries.
void PutPairTable(Bytes& out, const std::vector<std::pair<int, std::pair<int, int>>>& pairs) {
  int left[256], right[256];
  // A code whose left half is itself stands for a literal byte, so the table starts with all 256
  // codes literal and the given pairs then overwrite some of them.
  for (int c = 0; c < 256; ++c) left[c] = c, right[c] = 0;
  for (auto& [c, ab] : pairs) left[c] = ab.first, right[c] = ab.second;
  for (int run = 0; run < 2; ++run) {
    // A count byte k up to 127 announces k + 1 entries, so 127 announces 128 and two such runs
    // cover codes 0 to 255.
    out.push_back(127);
    for (int c = run * 128; c < run * 128 + 128; ++c) {
      out.push_back(static_cast<uint8_t>(left[c]));
      // The right code is stored only for a pair. The reader tells the two apart by comparing the
      // left byte with the code's own number, so a pair whose left half is its own code cannot be
      // written.
      if (left[c] != c) out.push_back(static_cast<uint8_t>(right[c]));
    }
  }
}

void PutLE32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The 12 bytes that open the modern form, each word low byte first. The length is the unpacked
// size the stream claims; tests pass values that disagree with the blocks to see how the reader
// reacts.
Bytes Header(uint32_t length) {
  Bytes b;
  PutLE32(b, codec::kPackedMagic);
  PutLE32(b, 1);
  PutLE32(b, length);
  return b;
}

TEST(Str16, RoundTripAndLimits) {
  struct Case {
    std::string text;
    size_t stored;
  };
  std::string jp = "\x82\xa0";  // one double-byte character
  std::vector<Case> cases = {
      {"", 0},
      {"abc", 3},
      {std::string(65535, 'x'), 65535},
      {std::string(70000, 'x'), 65535},
      // A double-byte character that would straddle byte 65535 is left out whole.
      {std::string(65534, 'x') + jp, 65534},
      {std::string(65533, 'x') + jp + "z", 65535},
  };
  for (const auto& c : cases) {
    MemoryStream s;
    WriteStr16(s, c.text);
    // The stored form is a two-byte length and then the text, which is why 65535 bytes is the most
    // that fits: the 70000-byte case takes 65537 bytes in the stream.
    ASSERT_EQ(s.Size(), 2 + c.stored) << c.text.size();
    s.Seek(0);
    std::string back = ReadStr16(s);
    EXPECT_EQ(back, c.text.substr(0, c.stored));
    EXPECT_EQ(s.Remaining(), 0u);
  }
}

TEST(Str16, TruncatedStringRaisesAndKeepsPosition) {
  // The three inputs end before the length, in the middle of the length, and in the text, where 5
  // bytes are promised and 2 follow. A failed read has to put the position back even when the
  // length itself was readable.
  for (Bytes bytes : {Bytes{}, Bytes{5}, Bytes{5, 0, 'a', 'b'}}) {
    MemoryStream s(bytes);
    EXPECT_THROW(ReadStr16(s), StorageError);
    EXPECT_EQ(s.Position(), 0u);
    std::string t;
    EXPECT_FALSE(TryReadStr16(s, t));
  }
}

TEST(BlockPack, KnownStreams) {
  // Empty input: the header and one all-literal block of length 0.
  EXPECT_EQ(BlockPack(std::span<const uint8_t>()).Buffer(),
            (Bytes{0x31, 0x50, 0x43, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x7F, 0xFE, 0xFF, 0, 0}));
  // "abababab": 255 = (a, b), then 254 = (255, 255).
  Bytes abab = Text("abababab");
  // After the 12-byte header, 0xFE skips 0xFE - 127 = 127 literal codes and 0x7F is the literal
  // entry for code 127. From code 128, 0xFD skips 126 to reach 254, whose entry is FF FF. The
  // count 00 announces one more entry, 61 62 for code 255. The block length is 2, and its codes FE
  // FE each expand to 255 255, that is "abab".
  Bytes expected = {0x31, 0x50, 0x43, 0xFF, 1,    0,    0,    0,    8,    0,    0,    0,
                    0xFE, 0x7F, 0xFD, 0xFF, 0xFF, 0x00, 0x61, 0x62, 0x02, 0x00, 0xFE, 0xFE};
  EXPECT_EQ(BlockPack(std::span<const uint8_t>(abab)).Buffer(), expected);
  EXPECT_EQ(Unpacked(expected), abab);
}

TEST(BlockPack, RoundTrips) {
  Bytes all256(512);
  // The 256 values are laid down twice, so each neighbouring pair inside a run occurs again,
  // unlike in a single run where no pair repeats.
  std::iota(all256.begin(), all256.begin() + 256, 0);
  std::iota(all256.begin() + 256, all256.end(), 0);
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"one byte", {7}},
      {"short repeat", Bytes(100, 'a')},
      {"all 256 values", all256},
      {"8191", Pseudo(8191, 1, 16)},
      {"8192", Pseudo(8192, 2, 16)},
      {"8193", Pseudo(8193, 3, 16)},
      {"many blocks of text", Pseudo(50000, 4, 40)},
      {"noise", Pseudo(30000, 5)},
      {"long runs", Bytes(40000, 0)},
  };
  for (const auto& [name, input] : cases) {
    MemoryStream packed = BlockPack(std::span<const uint8_t>(input));
    // The packed stream must come back rewound, because it is moved straight into the unpacker
    // below without a seek.
    EXPECT_EQ(packed.Position(), 0u) << name;
    auto back = BlockUnpack(std::move(packed));
    ASSERT_TRUE(back.has_value()) << name;
    EXPECT_EQ(back->Position(), 0u);
    EXPECT_EQ(back->Buffer(), input) << name;
  }
}

TEST(BlockPack, BlocksStopAtTwoHundredDistinctValues) {
  Bytes all256(256);
  std::iota(all256.begin(), all256.end(), 0);
  Bytes packed = BlockPack(std::span<const uint8_t>(all256)).Buffer();
  // Two blocks: 200 bytes, then 56; every code is literal, so each block is
  // its all-literal table, a length and the bytes as they are.
  Bytes table = {0xFE, 0x7F, 0xFE, 0xFF};
  // Skips the header. The blocks then take 4 + 2 + 200 = 206 and 4 + 2 + 56 = 62 bytes, so the
  // walk must end at 12 + 206 + 62 = 280.
  size_t pos = 12;
  for (size_t n : {200u, 56u}) {
    ASSERT_EQ(Bytes(packed.begin() + pos, packed.begin() + pos + 4), table);
    pos += 4;
    EXPECT_EQ(packed[pos] | packed[pos + 1] << 8, static_cast<int>(n));
    pos += 2 + n;
  }
  EXPECT_EQ(pos, packed.size());
}

TEST(BlockUnpack, LegacyFormMatchesModern) {
  // "abababab" as a legacy stream: first word the length, 32-bit block lengths.
  Bytes legacy = {8,    0,    0,    0,    0xFE, 0x7F, 0xFD, 0xFF, 0xFF, 0x00,
                  0x61, 0x62, 0x02, 0x00, 0x00, 0x00, 0xFE, 0xFE};
  EXPECT_EQ(Unpacked(legacy), Text("abababab"));
  Bytes input = Pseudo(20000, 9, 30);
  Bytes modern = BlockPack(std::span<const uint8_t>(input)).Buffer();
  // Rewrite the modern stream in the legacy form block by block.
  Bytes converted;
  // The legacy form has no magic: its only header is this length word, 4 bytes in place of 12. The
  // pair tables and packed bytes are the same in both forms, so only the headers and the block
  // lengths need rewriting.
  PutLE32(converted, static_cast<uint32_t>(input.size()));
  size_t pos = 12;
  while (pos < modern.size()) {
    size_t start = pos;
    int c = 0;
    // The table carries no size of its own, so its end is found only by decoding it until 256
    // codes are accounted for. The start kept above then lets the whole table be copied unchanged.
    while (c < 256) {  // walk the pair table to find its end
      int k = modern[pos++];
      auto entry = [&](int code) {
        uint8_t l = modern[pos++];
        // Steps over the right code, which is present only when the left byte differs from the
        // code's own number.
        if (l != code) ++pos;
      };
      if (k > 127) {
        // A count above 127 skips k - 127 literal codes and is followed by a single entry. If the
        // skip lands exactly on 256, as 0xFF does from code 128, the table is finished and reading
        // an entry would eat into the block length.
        c += k - 127;
        if (c == 256) break;
        entry(c++);
      } else {
        for (int j = 0; j <= k; ++j) entry(c++);
      }
    }
    converted.insert(converted.end(), modern.begin() + start, modern.begin() + pos);
    uint32_t n = modern[pos] | modern[pos + 1] << 8;
    pos += 2;
    // Widens the block length from two bytes to four; the packed bytes after it are copied as they
    // are.
    PutLE32(converted, n);
    converted.insert(converted.end(), modern.begin() + pos, modern.begin() + pos + n);
    pos += n;
  }
  EXPECT_EQ(Unpacked(converted), input);
}

TEST(BlockUnpack, SixtyFourMebibyteLimit) {
  // 8192 bytes of a code that doubles 13 times fill exactly 64 MiB.
  std::vector<std::pair<int, std::pair<int, int>>> pairs = {{230, {'x', 'x'}}};
  // Code 230 gives 2 bytes and each later code doubles the one before, so 242 gives 2^13 = 8192
  // bytes. With 8192 such codes the output is 8192 * 8192 = 0x4000000 bytes.
  for (int c = 231; c <= 242; ++c) pairs.push_back({c, {c - 1, c - 1}});
  auto stream = [&](uint32_t declared) {
    Bytes b = Header(declared);
    PutPairTable(b, pairs);
    b.push_back(0x00);
    b.push_back(0x20);  // 8192 packed bytes
    b.insert(b.end(), 8192, 242);
    return b;
  };
  // The packed bytes are a temporary that dies at the end of this statement, so the result has to
  // own its data for the checks that follow.
  auto ok = BlockUnpack(std::span<const uint8_t>(stream(0x4000000)));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->Size(), 0x4000000u);
  EXPECT_EQ(ok->Data()[0x3FFFFFF], 'x');
  EXPECT_FALSE(BlockUnpack(std::span<const uint8_t>(stream(0x4000001))).has_value());
}

// Three codes of (a, b) would expand to "ababab". The declared length of 3 cuts the output in the
// middle of the second pair.
TEST(BlockUnpack, OutputStopsAtDeclaredLength) {
  Bytes b = Header(3);
  PutPairTable(b, {{255, {'a', 'b'}}});
  Bytes data = {255, 255, 255};
  b.push_back(3);
  b.push_back(0);
  b.insert(b.end(), data.begin(), data.end());
  EXPECT_EQ(Unpacked(b), Text("aba"));
}

TEST(BlockUnpack, DamagedStreamsAreRefused) {
  // The block length is passed apart from the data so that it can claim more than follows, as in
  // the case with length 5 over four bytes.
  auto block = [](Bytes table, Bytes data, uint16_t len) {
    Bytes b = Header(4);
    b.insert(b.end(), table.begin(), table.end());
    b.push_back(static_cast<uint8_t>(len));
    b.push_back(static_cast<uint8_t>(len >> 8));
    b.insert(b.end(), data.begin(), data.end());
    return b;
  };
  // Code 255 begins with 254 and 254 begins with 255, so expanding either would never reach a
  // literal. The reader has to notice this instead of looping or exhausting its stack.
  Bytes cyclic;
  PutPairTable(cyclic, {{255, {254, 0}}, {254, {255, 0}}});
  // The shortest all-literal table: skip 127 codes, literal entry 0x7F, skip 127 more, literal
  // entry 0xFF. With it the packed bytes are the output itself.
  Bytes literal = {0xFE, 0x7F, 0xFE, 0xFF};
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"three bytes", {1, 0, 0}},
      {"header cut short", {0x31, 0x50, 0x43, 0xFF, 1, 0, 0, 0, 4, 0}},
      {"run past code 256", block({0xFF, 0x80, 0xFF}, {1, 2, 3, 4}, 4)},
      {"entries past code 256", block({0xFE, 0x7F, 0x7F}, {1, 2, 3, 4}, 4)},
      {"table cut short", block({0xFE}, {}, 0)},
      {"pair entry missing its right code", {0x31, 0x50, 0x43, 0xFF, 1, 0, 0, 0, 4, 0, 0, 0,
                                             0x00, 0x05}},
      {"block longer than the input", block(literal, {1, 2, 3, 4}, 5)},
      {"length cut short", [] {
         Bytes b = Header(4);
         b.insert(b.end(), {0xFE, 0x7F, 0xFE, 0xFF, 4});
         return b;
       }()},
      {"pairs in a cycle", block(cyclic, {255, 255, 255, 255}, 4)},
      {"blocks end before the declared length", [&] {
         // Declares 10 bytes but carries a single well-formed block of 2, so the input runs out
         // with 8 bytes still owed.
         Bytes b = Header(10);
         b.insert(b.end(), literal.begin(), literal.end());
         b.insert(b.end(), {2, 0, 'a', 'b'});
         return b;
       }()},
  };
  for (const auto& [name, bytes] : cases)
    EXPECT_FALSE(BlockUnpack(std::span<const uint8_t>(bytes)).has_value()) << name;
}

// A plain model of the checksum to compare with. Each 8-byte group feeds four 16-bit lanes; a
// lane's step grows by 0x0307 before use, is XORed with the lane's value and added to its sum. The
// casts keep steps and sums wrapping at 16 bits, since the arithmetic itself is done in int.
uint32_t ReferenceChecksum(const Bytes& b) {
  uint16_t sum[4] = {}, step[4] = {};
  // Written as i + 8 <= size because size - 8 would wrap to a huge number for inputs under 8
  // bytes.
  for (size_t i = 0; i + 8 <= b.size(); i += 8)
    for (int l = 0; l < 4; ++l) {
      step[l] = static_cast<uint16_t>(step[l] + 0x0307);
      uint16_t v = static_cast<uint16_t>(b[i + 2 * l] | b[i + 2 * l + 1] << 8);
      sum[l] = static_cast<uint16_t>(sum[l] + (v ^ step[l]));
    }
  // Lanes 0 and 1 form one word and lanes 2 and 3 the other. For eight zero bytes all four sums
  // are 0x0307, so the two words cancel and the checksum is 0.
  return (sum[0] | static_cast<uint32_t>(sum[1]) << 16) ^
         (sum[2] | static_cast<uint32_t>(sum[3]) << 16);
}

TEST(BlockChecksum, LanesAndUncoveredTail) {
  Bytes zeros(8, 0);
  EXPECT_EQ(BlockChecksum(zeros.data(), 8), 0u);
  Bytes seven = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(BlockChecksum(seven.data(), 7), 0u);
  EXPECT_EQ(BlockChecksum(nullptr, 0), 0u);
  Bytes one = {1, 0, 0, 0, 0, 0, 0, 0};  // lane 0 = 1 ^ 0x0307
  EXPECT_EQ(BlockChecksum(one.data(), 8), 0x03070306u ^ 0x03070307u);
  // Every length through several 32-byte steps, against the lane-by-lane model.
  Bytes data = Pseudo(300, 11);
  for (size_t n = 0; n <= data.size(); ++n) {
    Bytes head(data.begin(), data.begin() + n);
    ASSERT_EQ(BlockChecksum(head.data(), n), ReferenceChecksum(head)) << n;
    // Bytes past the last whole group do not count: lengths 8 to 15 all give the checksum of the
    // first 8.
    EXPECT_EQ(BlockChecksum(data.data(), n), BlockChecksum(data.data(), n / 8 * 8));
  }
}

TEST(ScrambleBlock, CoversWholeBlocksOnly) {
  Bytes plain = Pseudo(64, 21);
  for (size_t n = 0; n <= plain.size(); ++n) {
    Bytes b(plain.begin(), plain.begin() + n);
    ScrambleBlock(b.data(), n, false, 1234);
    // Rounds down to whole 8-byte blocks, so for n = 13 the first 8 bytes change and the last 5
    // must stay as they were.
    size_t covered = n / 8 * 8;
    EXPECT_TRUE(std::equal(b.begin() + covered, b.end(), plain.begin() + covered)) << n;
    // Under 8 bytes nothing is scrambled, so expecting a difference would fail.
    if (covered) {
      EXPECT_NE(Bytes(b.begin(), b.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
    }
    // Keeps a scrambled copy before the right seed restores b, so that a seed off by one can be
    // tried on the same input.
    Bytes wrong = b;
    ScrambleBlock(b.data(), n, true, 1234);
    EXPECT_EQ(b, Bytes(plain.begin(), plain.begin() + n)) << n;
    ScrambleBlock(wrong.data(), n, true, 1235);
    if (covered) {
      EXPECT_NE(wrong, b) << n;
    }
  }
}

// The constants of the stored formats never change: these outputs pin them.
TEST(StoredFormatConstants, Golden) {
  // Seventeen bytes make two whole blocks and a tail of one: the final '!' comes out unchanged as
  // 0x21.
  Bytes b = Text("0123456789abcdef!");
  ScrambleBlock(b.data(), b.size(), false, codec::kPackMemberSeed);
  EXPECT_EQ(b, (Bytes{0x64, 0xFB, 0xF7, 0xAF, 0x60, 0xFF, 0xF3, 0xAB, 0x05, 0x4C, 0xAE, 0x6B,
                      0x5A, 0x15, 0xAE, 0x6B, 0x21}));
  Bytes h = Text("hashindexbytes..");
  ScrambleBlock(h.data(), h.size(), false, codec::kHashIndexSeed);
  EXPECT_EQ(h, (Bytes{0x9A, 0xF7, 0x68, 0x91, 0x9B, 0xF8, 0x7F, 0x9C, 0xBB, 0x13, 0x59, 0x8B,
                      0xA7, 0x0D, 0x19, 0xDC}));
  EXPECT_EQ(ScrambleText("system\\etc\\game.dat"), std::string("\x03\x17\x03\x1A\x15\x03\x2C\x0B\x04\x0D\x2C\x09\x11\x03\x15"
                        "\xA0\xF4\xEF\xE4"));
  EXPECT_EQ(codec::kDefaultCodeKey, 0x4B454Cu);
}

TEST(ScrambleText, InvolutionAndLengthKey) {
  EXPECT_EQ(ScrambleText(""), "");
  for (std::string t : std::vector<std::string>{"a", "startup.s", "system\\etc\\game.dat", std::string(300, 'q')})
    EXPECT_EQ(ScrambleText(ScrambleText(t)), t);
  // The texts share their first characters, so a difference there can only come from the length
  // entering the key. A scrambled text therefore cannot be shortened and still be restored.
  EXPECT_NE(ScrambleText("abc").substr(0, 2), ScrambleText("abcd").substr(0, 2));
}

TEST(Seal, RoundTripAndDamage) {
  MemoryStream payload(Pseudo(21, 31));
  MemoryStream sealed;
  // Puts the envelope at offset 3 to show that sealing writes at the current position and
  // unsealing reads from there. The size is then 3 + 12 of envelope header + 21 of payload.
  sealed.Write("pre", 3);
  SealStream(payload, sealed);
  EXPECT_EQ(sealed.Size(), 3 + 12 + 21u);
  EXPECT_EQ(Bytes(sealed.Buffer().begin() + 3, sealed.Buffer().begin() + 7),
            (Bytes{0x4E, 0x4D, 0x32, 0xFD}));
  sealed.Seek(3);
  auto back = UnsealStream(sealed);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Buffer(), payload.Buffer());
  EXPECT_EQ(back->Position(), 0u);
  EXPECT_EQ(sealed.Remaining(), 0u);

  // Works on a fresh copy each time, so each call tests one damaged byte and the intact envelope
  // is kept. The index counts from the start of the stream, hence the 3 + in the calls.
  auto unseal = [&](size_t index, uint8_t flip) {
    MemoryStream copy(sealed.Buffer());
    copy.Data()[index] ^= flip;
    copy.Seek(3);
    return UnsealStream(copy).has_value();
  };
  EXPECT_FALSE(unseal(3, 1));           // magic
  EXPECT_FALSE(unseal(3 + 12 + 5, 1));  // a byte of the covered blocks
  // Of the 21 payload bytes only 16 fill whole blocks, so offsets 16 to 20 lie outside the
  // checksum and a change at 20 goes unnoticed.
  EXPECT_TRUE(unseal(3 + 12 + 20, 1));  // the uncovered tail is not checked
  EXPECT_FALSE(unseal(3 + 8, 0x40));    // a length past the bytes present
  // Ten bytes leave 7 after the prefix, fewer than the 12-byte envelope header. The failed call
  // must put the position back to 3.
  MemoryStream cut(Bytes(sealed.Buffer().begin(), sealed.Buffer().begin() + 10));
  cut.Seek(3);
  EXPECT_FALSE(UnsealStream(cut).has_value());
  EXPECT_EQ(cut.Position(), 3u);

  EXPECT_FALSE(SealStream(nullptr, &sealed));
  EXPECT_FALSE(SealStream(&payload, nullptr));
}

}  // namespace
}  // namespace kel
