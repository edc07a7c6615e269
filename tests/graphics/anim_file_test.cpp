// Animation files: both formats read field by field from bytes written by the
// fixture writer, the legacy keys converted, the "abmp10" writer giving the
// same bytes, and damaged files refused without reading outside them.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/anim_writer.h"
#include "graphics/anim_file.h"

namespace kel::anim {
namespace {

using test::FixAnim;
using test::FixKey;

// The span only points into the string and copies nothing, so the string has to outlive it. A
// temporary passed straight into a reader call lasts until the end of that full expression, which
// is enough if only ok() or the error is looked at there.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Copies the bytes into a string, so that entries can be compared with literals, embedded zeros
// included.
std::string Text(std::span<const uint8_t> b) { return {b.begin(), b.end()}; }

// The description shared by most tests of the newer format. Its fields get distinct values so that
// a swapped or shifted field shows, and it holds the empty cases too: a motion without layers and
// an image without bytes. Changing a value here means changing the expected key in
// Abmp10FieldsAndEntries.
FixAnim Sample() {
  FixAnim a;
  a.name = "face";
  a.width = 640;
  a.height = 480;
  FixKey k = test::DrawKey(0, 64, 32, 10, 20);
  k.blend = 1;
  k.depth = -7;
  k.add = 0x102030;
  k.mul = 0x80FF40;
  k.opacity = 200;
  k.src_curve = 7;
  k.dst_curve = 3;
  k.colour_curve = 1;
  // Fills the bytes of the key that have no field of their own in the fixture. The reader has to
  // keep them: a 16-bit value made of two such bytes is 0xA5A5, which is 42405 - 65536 = -23131
  // when signed.
  k.carried = 0xA5;
  a.motions = {{"normal",
                {{"parent", {test::DrawKey(0, 0, 0)}},
                 {"\x8a\xe7", {k, test::ControlKey(1000, kCtlJump, 0)}}}},
               {"*OnMouse", {}}};
  a.images = {{"ImgDat0", 3, "png-bytes"}, {"ImgDat1", 2, ""}};
  a.sounds = {{"SndDat0", 0, "riff"}};
  return a;
}

TEST(AnimFile, Abmp10FieldsAndEntries) {
  const std::string bytes = test::WriteAbmp10Fixture(Sample());
  AnimReadResult r = ReadAnimationFile(Bytes(bytes));
  ASSERT_TRUE(r.ok()) << r.error;
  const AnimFile& f = r.file;
  EXPECT_EQ(f.format, AnimFormat::kAbmp10);
  EXPECT_EQ(f.name, "face");
  EXPECT_EQ(f.width, 640u);
  EXPECT_EQ(f.height, 480u);
  ASSERT_EQ(f.motions.size(), 2u);
  EXPECT_EQ(f.motions[1].name, "*OnMouse");
  EXPECT_TRUE(f.motions[1].layers.empty());
  ASSERT_EQ(f.motions[0].layers.size(), 2u);
  // The second layer is the one examined, so the reader must first have stepped over the whole of
  // the first layer correctly.
  const AnimLayer& l = f.motions[0].layers[1];
  EXPECT_EQ(l.name, "\x8a\xe7");
  ASSERT_EQ(l.keys.size(), 2u);
  // Starts from a cleared key and sets what the sample changes; the comparison below then covers
  // the whole key, not just chosen fields.
  AnimKey want = ClearedKey(0);
  want.draw = kDrawImage;
  want.blend = 1;
  want.src = {0, 0, 64, 32};
  // The destination is stored as edges, not as a size: the image of 64 by 32 placed at 10, 20 ends
  // at 74, 52.
  want.dst = {10, 20, 74, 52};
  want.depth = -7;
  want.add = 0x102030;
  want.multiply = 0x80FF40;
  want.opacity = 200;
  want.src_curve = 7;
  want.dst_curve = 3;
  want.colour_curve = 1;
  want.byte7 = 0xA5;
  want.src2 = {-23131, -23131, -23131, -23131};  // 0xA5A5
  want.depth2 = -23131;
  want.bytes46 = {0xA5, 0xA5};
  want.bytes49 = {0xA5, 0xA5};
  want.bytes54 = {0xA5, 0xA5, 0xA5};
  EXPECT_EQ(l.keys[0], want);
  EXPECT_EQ(l.keys[1].control, kCtlJump);
  EXPECT_EQ(l.keys[1].time, 1000);
  ASSERT_EQ(f.images.size(), 2u);
  EXPECT_EQ(f.images[0].name, "ImgDat0");
  EXPECT_EQ(f.images[0].kind, 3);
  EXPECT_EQ(Text(f.images[0].bytes), "png-bytes");
  // An entry of size 0 is kept in the list with no bytes; it is not dropped.
  EXPECT_TRUE(f.images[1].bytes.empty());
  ASSERT_EQ(f.sounds.size(), 1u);
  EXPECT_EQ(Text(f.sounds[0].bytes), "riff");
}

TEST(AnimFile, WriterGivesTheFormatsBytes) {
  // The engine's writer and the fixture's independent one agree byte for byte.
  const std::string bytes = test::WriteAbmp10Fixture(Sample());
  AnimReadResult r = ReadAbmp10(Bytes(bytes));
  ASSERT_TRUE(r.ok()) << r.error;
  // Writing back what was read also shows that the carried 0xA5 bytes survive the round trip; a
  // field lost by the reader or the writer would change the output.
  AnimWriteResult w = WriteAbmp10(r.file);
  ASSERT_TRUE(w.ok()) << w.error;
  EXPECT_EQ(Text(w.bytes), bytes);
}

TEST(AnimFile, WriterRefusesWhatTheFormatCannotHold) {
  AnimFile f;
  // One more than the 255 motions allowed. Each step below breaks one limit and mends the one
  // before, so that the error found belongs to the limit being tested.
  f.motions.resize(256);
  EXPECT_NE(WriteAbmp10(f).error.find("255 motions"), std::string::npos);
  f.motions.resize(1);
  f.motions[0].layers.resize(1);
  f.motions[0].layers[0].keys.resize(256);
  EXPECT_NE(WriteAbmp10(f).error.find("keys"), std::string::npos);
  // Back to the largest key count allowed, so the next refusal can only come from the name, at
  // 65536 bytes one longer than the limit.
  f.motions[0].layers[0].keys.resize(255);
  f.name.assign(65536, 'n');
  EXPECT_NE(WriteAbmp10(f).error.find("65535"), std::string::npos);
  f.name.clear();
  // With the name cleared, one layer of 255 keys is written: the limit itself is still allowed.
  EXPECT_TRUE(WriteAbmp10(f).ok());
}

TEST(AnimFile, ReadsEveryKeyTheCountsAllow) {
  // 255 keys in a layer and 255 layers are read in full; the player keeps
  // the first 32 keys and 64 layers, the tools everything.
  FixAnim a;
  test::FixLayer layer{"l", {}};
  // The times rise in steps of 10, so the last key, number 254, must read 2540; a key skipped or
  // read twice would shift it.
  for (int i = 0; i < 255; ++i) layer.keys.push_back(test::ControlKey(i * 10, 0));
  a.motions = {{"m", std::vector<test::FixLayer>(255, layer)}};
  const std::string bytes = test::WriteAbmp10Fixture(a);
  AnimReadResult r = ReadAnimationFile(Bytes(bytes));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.file.motions[0].layers.size(), 255u);
  EXPECT_EQ(r.file.motions[0].layers[254].keys.size(), 255u);
  EXPECT_EQ(r.file.motions[0].layers[254].keys[254].time, 2540);
}

TEST(AnimFile, EveryCutOfAFileIsRefused) {
  const std::string bytes = test::WriteAbmp10Fixture(Sample());
  // Tries every length from 0 to one byte short of the whole. The last cuts fall inside the final
  // sound, so an entry missing even one byte must be refused, not shortened.
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(ReadAnimationFile(Bytes(bytes.substr(0, n))).ok()) << n;
  test::FixAbmp7 old;
  old.motions = {{"m", {test::FixLegacyLayer{"l", {}}}}};
  old.image = "img";
  old.sounds = {{"s", 1, "ogg"}};
  const std::string legacy = test::WriteAbmp7Fixture(old);
  // The uncut file has to be readable first; otherwise the loop below would pass for a fixture
  // that is refused at every length.
  ASSERT_TRUE(ReadAnimationFile(Bytes(legacy)).ok());
  for (size_t n = 0; n < legacy.size(); ++n)
    EXPECT_FALSE(ReadAnimationFile(Bytes(legacy.substr(0, n))).ok()) << n;
}

// Each case damages one thing and names a part of the message expected, so a refusal for some
// other reason does not count. The declared counts and sizes of the fixture are written in place
// of the true ones.
TEST(AnimFile, DamagedCountsSizesAndSignatures) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  // Changes the description before it is written, for damage the fixture writer can express
  // through its declared values.
  auto with = [](auto change) {
    FixAnim a = Sample();
    change(a);
    return test::WriteAbmp10Fixture(a);
  };
  // Changes the finished bytes, for damage to signatures. Only the first match is replaced, and
  // both texts have the same length so that nothing after them moves. The text must occur in the
  // file: with no match, replace gets npos and throws std::out_of_range.
  auto patched = [](std::string b, const std::string& from, const std::string& to) {
    b.replace(b.find(from), from.size(), to);
    return b;
  };
  const std::string good = test::WriteAbmp10Fixture(Sample());
  test::FixAbmp7 hugeLayers;
  // A motion that declares 0xFFFFFFFF layers and holds none; the reader must find the data missing
  // instead of relying on the count.
  hugeLayers.motions = {{"m", {}, 0xFFFFFFFF}};
  test::FixAbmp7 hugeSound;
  hugeSound.sounds = {{"s", 1, "ogg", 0x7FFFFFFF}};
  const Case cases[] = {
      {"key count past the block", with([](FixAnim& a) { a.motions[0].layers[0].declared_keys = 9; }),
       "keys cut short"},
      {"image larger than the file", with([](FixAnim& a) { a.images[0].declared_size = 1 << 30; }),
       "larger than the file"},
      {"sound larger than the file", with([](FixAnim& a) { a.sounds[0].declared_size = 0xFFFFFFFF; }),
       "larger than the file"},
      {"layer signature", patched(good, "abimage10", "abimage1X"), "abimage10"},
      {"file signature", patched(good, "abmp10", "abmp11"), "neither"},
      {"ABMP7 layer count", test::WriteAbmp7Fixture(hugeLayers), "layers cut short"},
      {"ABMP7 sound size", test::WriteAbmp7Fixture(hugeSound), "larger than the file"},
  };
  for (const Case& c : cases) {
    AnimReadResult r = ReadAnimationFile(Bytes(c.bytes));
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(AnimFile, PackedBlockThatDoesNotUnpack) {
  // The byte at 36 lies in that header. XOR with a value that is not zero changes it whatever it
  // was, so the damage does not depend on the sample's content. Only the refusal is checked, not
  // its message.
  std::string bytes = test::WriteAbmp10Fixture(Sample());
  // The packed block's header follows the two signatures and its size.
  bytes[32 + 4] ^= 0x5A;
  AnimReadResult r = ReadAnimationFile(Bytes(bytes));
  EXPECT_FALSE(r.ok());
}

// ---- ABMP7 ----

test::FixLegacyKey LegacyKey(uint8_t type, uint32_t colour, uint8_t colourCurve = 0) {
  // Sets only what the conversion rules look at; callers fill in the time where they need one.
  test::FixLegacyKey k;
  k.type = type;
  k.colour = colour;
  k.colour_curve = colourCurve;
  return k;
}

// The converted keys (the file's entries are not kept).
AnimFile ReadLegacy(const std::array<test::FixLegacyKey, 32>& keys) {
  // One motion with one layer, so that callers find their key at motions[0].layers[0] under the
  // index they gave it.
  test::FixAbmp7 a;
  a.motions = {{"m", {test::FixLegacyLayer{"l", keys}}}};
  const std::string bytes = test::WriteAbmp7Fixture(a);
  AnimReadResult r = ReadAnimationFile(Bytes(bytes));
  // An EXPECT, because ASSERT macros return without a value and cannot be used in a function that
  // returns one.
  EXPECT_TRUE(r.ok()) << r.error;
  return r.file;
}

// Each row gives a legacy type and the draw type and blend it must become. Types 1 to 4, for
// example, all become draw type 2 with blends 0 to 3. Types 0 and 20 draw nothing, and values
// outside the known ones, such as 21 and 255, fall back to draw type 2 with blend 0.
TEST(AnimFile, LegacyTypesBecomeDrawTypesAndBlends) {
  struct {
    uint8_t type, draw, blend;
  } cases[] = {{0, 0, 0},  {20, 0, 0}, {1, 2, 0},  {2, 2, 1},  {3, 2, 2},  {4, 2, 3},
               {8, 1, 0},  {14, 1, 0}, {15, 1, 1}, {16, 1, 2}, {17, 1, 3}, {9, 3, 0},
               {13, 3, 0}, {10, 3, 1}, {11, 3, 2}, {12, 3, 3}, {18, 4, 0}, {19, 5, 0},
               {5, 2, 0},  {6, 2, 0},  {21, 2, 0}, {255, 2, 0}};
  for (const auto& c : cases) {
    // The braces set all 32 keys to their defaults; only the key under test differs.
    std::array<test::FixLegacyKey, 32> keys{};
    keys[0] = LegacyKey(c.type, 0);
    const AnimKey k = ReadLegacy(keys).motions[0].layers[0].keys[0];
    EXPECT_EQ(k.draw, c.draw) << int(c.type);
    EXPECT_EQ(k.blend, c.blend) << int(c.type);
  }
}

// The top byte of a legacy colour becomes the opacity and the lower three are the RGB: 0x80112233
// gives opacity 0x80 and 0x112233. The type decides whether that RGB is added, multiplied or
// ignored, and what is not used stays neutral: 0 for add, white for multiply. With a colour curve
// of 0 in the previous key, the key's own type decides.
TEST(AnimFile, LegacyColourRules) {
  struct {
    const char* name;
    test::FixLegacyKey prev, key;
    uint32_t add, multiply;
    uint8_t opacity;
  } cases[] = {
      // Type 15: a fill in screen mode whose multiply is the colour's RGB.
      {"fill screen", LegacyKey(0, 0), LegacyKey(15, 0x80112233), 0, 0x112233, 0x80},
      {"type 5 adds", LegacyKey(0, 0), LegacyKey(5, 0xFF445566), 0x445566, 0xFFFFFF, 0xFF},
      {"type 6 multiplies", LegacyKey(0, 0), LegacyKey(6, 0x10ABCDEF), 0, 0xABCDEF, 0x10},
      {"plain types keep white", LegacyKey(0, 0), LegacyKey(2, 0x7F123456), 0, 0xFFFFFF, 0x7F},
      // The previous key interpolates colour and is no colour type: its type
      // decides (a plain type gives white even for a fill).
      {"previous plain type", LegacyKey(2, 0, 1), LegacyKey(8, 0x40FF0000), 0, 0xFFFFFF, 0x40},
      {"previous type 5", LegacyKey(2, 0, 0), LegacyKey(5, 0x40FF0000), 0xFF0000, 0xFFFFFF, 0x40},
      // A previous colour type with its curve set does not decide.
      {"previous colour type", LegacyKey(8, 0, 1), LegacyKey(5, 0x40FF0000), 0xFF0000, 0xFFFFFF,
       0x40},
  };
  for (const auto& c : cases) {
    std::array<test::FixLegacyKey, 32> keys{};
    // The key under test goes in slot 1 so that slot 0 can be its previous key, on which the rule
    // depends.
    keys[0] = c.prev;
    keys[1] = c.key;
    keys[1].time = 500;
    const AnimKey k = ReadLegacy(keys).motions[0].layers[0].keys[1];
    EXPECT_EQ(k.add, c.add) << c.name;
    EXPECT_EQ(k.multiply, c.multiply) << c.name;
    EXPECT_EQ(k.opacity, c.opacity) << c.name;
    EXPECT_EQ(k.time, 500) << c.name;
  }
  // The first key is its own previous key.
  std::array<test::FixLegacyKey, 32> keys{};
  // A plain type with its own curve set: as its own previous key it decides for itself, so the red
  // is ignored and multiply stays white. The opacity is not checked here.
  keys[0] = LegacyKey(2, 0x20FF0000, 1);
  EXPECT_EQ(ReadLegacy(keys).motions[0].layers[0].keys[0].multiply, 0xFFFFFFu);
}

// Reads the older format field by field. The same layer is written twice and the second copy
// examined, and the two sounds differ in length, so a wrong step from one item to the next would
// show.
TEST(AnimFile, LegacyLayoutNamesImageAndSounds) {
  test::FixAbmp7 a;
  test::FixLegacyLayer layer{"body", {}};
  // Slot 3 is used so that the reader has to pass three default keys first.
  layer.keys[3].time = 3000;
  layer.keys[3].src = {1, 2, 3, 4};
  layer.keys[3].dst = {5, 6, 7, 8};
  layer.keys[3].depth = -2;
  layer.keys[3].src_curve = 2;
  layer.keys[3].dst_curve = 7;
  layer.keys[3].colour_curve = 1;
  layer.keys[3].control = kCtlSound;
  layer.keys[3].param = 1;
  a.motions = {{"walk", {layer, layer}}, {"stand", {}}};
  a.image_kind = 1;
  a.image = "jpeg";
  a.sounds = {{"step", 1, "ogg-1"}, {"jump", 1, "ogg-22"}};
  std::string bytes = test::WriteAbmp7Fixture(a);
  AnimReadResult r = ReadAnimationFile(Bytes(bytes));
  ASSERT_TRUE(r.ok()) << r.error;
  const AnimFile& f = r.file;
  EXPECT_EQ(f.format, AnimFormat::kAbmp7);
  // The older format's result has no size of its own, and the width is left at 0.
  EXPECT_EQ(f.width, 0u);
  ASSERT_EQ(f.motions.size(), 2u);
  EXPECT_EQ(f.motions[1].name, "stand");
  ASSERT_EQ(f.motions[0].layers.size(), 2u);
  const AnimLayer& l = f.motions[0].layers[1];
  EXPECT_EQ(l.name, "body");
  // All 32 slots come back, including those left at their defaults, so key 3 keeps its index.
  ASSERT_EQ(l.keys.size(), 32u);
  const AnimKey& k = l.keys[3];
  EXPECT_EQ(k.time, 3000);
  EXPECT_EQ(k.src, (std::array<int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(k.dst, (std::array<int16_t, 4>{5, 6, 7, 8}));
  EXPECT_EQ(k.depth, -2);
  EXPECT_EQ(k.src_curve, 2);
  EXPECT_EQ(k.dst_curve, 7);
  EXPECT_EQ(k.colour_curve, 1);
  EXPECT_EQ(k.control, kCtlSound);
  EXPECT_EQ(k.param, 1);
  ASSERT_EQ(f.images.size(), 1u);
  EXPECT_EQ(f.images[0].kind, 1);
  EXPECT_EQ(Text(f.images[0].bytes), "jpeg");
  ASSERT_EQ(f.sounds.size(), 2u);
  EXPECT_EQ(f.sounds[1].name, "jump");
  EXPECT_EQ(f.sounds[1].kind, 1);
  EXPECT_EQ(Text(f.sounds[1].bytes), "ogg-22");

  // No image when its size is 0; a name's length byte above 31 counts 31.
  a.image.clear();
  // Replaces the motions but keeps the two sounds, so they still have to be found after a missing
  // image.
  a.motions = {{std::string(40, 'n'), {}}};
  bytes = test::WriteAbmp7Fixture(a);
  // Replaces the result that f, l and k refer into, so l and k must not be used after this; the
  // checks below go through r.
  r = ReadAnimationFile(Bytes(bytes));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.file.images.empty());
  EXPECT_EQ(r.file.motions[0].name, std::string(31, 'n'));
}

}  // namespace
}  // namespace kel::anim
