// The text form of animation files: a dump builds back to the same bytes, an
// ABMP7 file dumps and builds into an equivalent abmp10 file, and every
// mistake in a description names its line.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fixtures/anim_writer.h"
#include "graphics/anim_file.h"
#include "tools/anim_text.h"

namespace kel::anim {
namespace {

// The span only points into the string, so the string has to outlive it and whatever is read
// through it.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A description's files, served from memory.
struct Files {
  std::map<std::string, std::string> files;
  // The returned reader holds a pointer to this object, so the object has to outlive it. A name
  // not in the map gives nullopt, which the parser reports as a file it cannot read.
  DescriptionFileReader Reader() const {
    return [this](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return std::vector<uint8_t>(it->second.begin(), it->second.end());
    };
  }
};

// Dumps f as `kel anim dump` does, keeping the entry files in memory.
std::string Dump(const AnimFile& f, Files& out) {
  // Names are collected in entry order because FormatDescription pairs them with the entries by
  // position. The same names are the keys under which Build later finds the bytes.
  std::vector<std::string> images, sounds;
  for (size_t i = 0; i < f.images.size(); ++i) {
    images.push_back(EntryFileName("a", false, i, f.images[i].kind));
    out.files[images.back()] = std::string(f.images[i].bytes.begin(), f.images[i].bytes.end());
  }
  for (size_t i = 0; i < f.sounds.size(); ++i) {
    sounds.push_back(EntryFileName("a", true, i, f.sounds[i].kind));
    out.files[sounds.back()] = std::string(f.sounds[i].bytes.begin(), f.sounds[i].bytes.end());
  }
  return FormatDescription(f, images, sounds);
}

std::string Build(const std::string& text, const Files& files) {
  DescriptionResult d = ParseDescription(text, files.Reader());
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
  // void. A failure is noted and the function still runs to its end.
  EXPECT_TRUE(d.ok()) << d.error << "\n" << text;
  AnimWriteResult w = WriteAbmp10(d.file);
  EXPECT_TRUE(w.ok()) << w.error;
  return std::string(w.bytes.begin(), w.bytes.end());
}

test::FixAnim Fixture() {
  test::FixAnim a;
  a.name = "face \"quoted\" \\ \x8a\xe7 \x81";  // a lone lead byte at the end has no UTF-8 form
  a.width = 320;
  a.height = 240;
  test::FixKey k = test::DrawKey(250, 16, 16, -5, 7);
  // The values from here on are mostly unlike those of a cleared key, so a field lost between dump
  // and build would change the bytes.
  k.blend = 9;  // no name: kept as a number
  k.image = 1;
  k.depth = 300;
  k.add = 0xFF000001;
  k.mul = 0x00FF00;
  k.opacity = 0;
  k.src_curve = 7;
  k.dst_curve = 12;
  k.colour_curve = 1;
  k.carried = 0x7E;
  test::FixKey sound = test::ControlKey(400, kCtlSound, 0);
  a.motions = {{"normal", {{"parent", {test::DrawKey(0, 0, 0)}}, {"eye", {k, sound}}}},
               {"*OnMouse", {{"only", {test::ControlKey(0, kCtlEnd)}}}}};
  // The kinds include ones that a file extension cannot tell. Kind 2 is dumped as .png, which by
  // itself reads as kind 3, and kind 9 gets .bin, so the dump has to write kind= for them.
  a.images = {{"ImgDat0", 3, "png"}, {"ImgDat1", 2, "png2"}, {"odd", 9, "?"}, {"bmp", 0, "BM"}};
  a.sounds = {{"SndDat0", 0, "wav"}, {"SndDat1", 1, "ogg"}};
  return a;
}

TEST(AnimText, DumpBuildsBackToTheSameBytes) {
  const std::string original = test::WriteAbmp10Fixture(Fixture());
  AnimReadResult r = ReadAnimationFile(Bytes(original));
  ASSERT_TRUE(r.ok()) << r.error;
  Files files;
  const std::string text = Dump(r.file, files);
  // The full circle is bytes, record, text, record, bytes. Comparing the final bytes also covers
  // fields that the text checks below do not look at.
  EXPECT_EQ(Build(text, files), original) << text;
  // Readable: names of values, UTF-8 names, escapes.
  EXPECT_NE(text.find("name \"face \\\"quoted\\\" \\\\ 顔 \\x81\""), std::string::npos) << text;
  EXPECT_NE(text.find("control=sound"), std::string::npos);
  EXPECT_NE(text.find("srccurve=step"), std::string::npos);
  EXPECT_NE(text.find("blend=9"), std::string::npos);
  EXPECT_NE(text.find("image \"ImgDat1\" \"a_img1.png\" kind=2"), std::string::npos) << text;
  EXPECT_NE(text.find("image \"odd\" \"a_img2.bin\" kind=9"), std::string::npos);
}

TEST(AnimText, Abmp7BuildsIntoAnEquivalentAbmp10File) {
  test::FixAbmp7 old;
  test::FixLegacyLayer layer{"body", {}};
  // Type runs through 0 to 20 and then starts again, so 32 keys cover all 21 values. The colour
  // step never carries between bytes: at i = 31 it is 0x1F3E5D, and the top byte stays 0x80.
  for (int i = 0; i < 32; ++i) {
    layer.keys[i].time = i * 100;
    layer.keys[i].type = static_cast<uint8_t>(i % 21);
    layer.keys[i].colour = 0x80000000u | static_cast<uint32_t>(i * 0x010203);
    layer.keys[i].colour_curve = static_cast<uint8_t>(i % 2);
    layer.keys[i].dst = {static_cast<int16_t>(i), 0, static_cast<int16_t>(i + 10), 10};
  }
  old.motions = {{"walk", {layer, layer}}, {"stand", {layer}}};
  old.image = "jpeg-bytes";
  old.image_kind = 1;
  old.sounds = {{"step", 1, "ogg-bytes"}};
  const std::string oldBytes = test::WriteAbmp7Fixture(old);  // the entries point into it
  AnimReadResult legacy = ReadAnimationFile(Bytes(oldBytes));
  ASSERT_TRUE(legacy.ok()) << legacy.error;
  Files files;
  const std::string text = Dump(legacy.file, files);
  EXPECT_NE(text.find("converted from an ABMP7 file"), std::string::npos);
  const std::string built = Build(text, files);
  // Read with the abmp10 reader itself, so the build has to have produced the new format and not
  // the old one again.
  AnimReadResult now = ReadAbmp10(Bytes(built));
  ASSERT_TRUE(now.ok()) << now.error;
  // The old file's motions were already converted when it was read, so both sides have the same
  // form and can be compared whole.
  EXPECT_EQ(now.file.motions, legacy.file.motions);
  ASSERT_EQ(now.file.images.size(), 1u);
  EXPECT_EQ(now.file.images[0].kind, 1);
  EXPECT_EQ(std::string(now.file.images[0].bytes.begin(), now.file.images[0].bytes.end()),
            "jpeg-bytes");
  ASSERT_EQ(now.file.sounds.size(), 1u);
  EXPECT_EQ(now.file.sounds[0].name, "step");
  EXPECT_EQ(now.file.sounds[0].kind, 1);
}

TEST(AnimText, KeysStartClearedAndTakeNamesOrNumbers) {
  Files files;
  files.files["pic.PNG"] = "p";
  files.files["v.ogg"] = "o";
  DescriptionResult d = ParseDescription(
      "# a comment\n"
      "name \"顔\\x81\"  # trailing comment\n"
      "image \"ImgDat0\" \"pic.PNG\"\n"
      "sound \"s\" \"v.ogg\"\n"
      "motion \"m\"\n"
      "  layer \"l\"\n"
      "    key\n"
      "    key draw=fill dst=-1,2,$10,0x20 mul=0xFF8000 add=7 opacity=128 colcurve=linear\n"
      "    key time=-5 control=10 param=255 bytes54=1,2,3 depth=-32768\n",
      files.Reader());
  ASSERT_TRUE(d.ok()) << d.error;
  // The name is stored in Shift-JIS: the character becomes two bytes, and the \x81 escape adds its
  // byte unchanged.
  EXPECT_EQ(d.file.name, "\x8a\xe7\x81");
  ASSERT_EQ(d.file.images.size(), 1u);
  // Without kind=, the kind comes from the extension in either case: .PNG gives 3 and .ogg gives
  // 1.
  EXPECT_EQ(d.file.images[0].kind, 3);
  EXPECT_EQ(d.file.sounds[0].kind, 1);
  const auto& keys = d.file.motions[0].layers[0].keys;
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0], ClearedKey(0));
  // The second key names no time and gets 1000, while the first, with no fields at all, equals a
  // cleared key at 0. Fields left out keep their cleared values, so just the named ones are set
  // here.
  AnimKey fill = ClearedKey(1000);
  fill.draw = kDrawFill;
  // $10 and 0x20 are both hex, hence 16 and 32.
  fill.dst = {-1, 2, 16, 32};
  fill.multiply = 0xFF8000;
  fill.add = 7;
  fill.opacity = 128;
  fill.colour_curve = 1;
  EXPECT_EQ(keys[1], fill);
  EXPECT_EQ(keys[2].time, -5);
  EXPECT_EQ(keys[2].control, kCtlWait10);
  EXPECT_EQ(keys[2].param, 255);
  EXPECT_EQ(keys[2].bytes54, (std::array<uint8_t, 3>{1, 2, 3}));
  // The lowest 16-bit value is accepted; 40000, above the highest, is refused in the next test.
  EXPECT_EQ(keys[2].depth, -32768);
}

TEST(AnimText, MistakesNameTheirLine) {
  Files files;
  files.files["a.png"] = "p";
  struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"frobnicate\n", "1: unknown statement \"frobnicate\""},
      {"\n\nkey time=0\n", "3: key before any layer"},
      {"layer \"l\"\n", "1: layer before any motion"},
      {"motion \"m\"\nlayer \"l\"\nkey colour=3\n", "3: unknown key field \"colour\""},
      {"motion \"m\"\nlayer \"l\"\nkey src=1,2,3\n", "3: src takes 4 values"},
      {"motion \"m\"\nlayer \"l\"\nkey src=1,2,3,4,5\n", "3: src takes 4 values"},
      {"motion \"m\"\nlayer \"l\"\nkey opacity=256\n", "3: opacity=256 is not a value"},
      {"motion \"m\"\nlayer \"l\"\nkey depth=40000\n", "3: depth=40000 is not a value"},
      {"motion \"m\"\nlayer \"l\"\nkey draw=sprite\n", "3: draw=sprite is not a value"},
      {"motion \"m\"\nlayer \"l\"\nkey time\n", "3: key fields are written field=value"},
      {"image \"i\" \"a.gif\"\n", "1: the kind of a.gif is not known by its extension"},
      {"image \"i\" \"missing.png\"\n", "1: cannot read missing.png"},
      {"image \"i\" \"a.png\" kind=300\n", "1: kind=N needs a number"},
      {"name \"open\n", "1: a quoted text is not closed"},
      {"name \"C:\\temp\"\n", "1: unknown escape \\t"},
      {"name \"😀\"\n", "has characters Shift-JIS lacks"},
      {"name bare\n", "1: name needs a quoted name"},
      {"size 1\n", "1: size takes a width and a height"},
      {"size x 2\n", "1: size needs two numbers"},
  };
  for (const auto& c : cases) {
    DescriptionResult d = ParseDescription(c.text, files.Reader());
    // The expected text may be just a part of the message, as for the name with characters that
    // Shift-JIS lacks, where no line number is given.
    EXPECT_NE(d.error.find(c.error), std::string::npos) << c.text << " gave: " << d.error;
  }
}

TEST(AnimText, WarnsOfWhatThePlayerLeavesOut) {
  std::string text = "motion \"m\"\nlayer \"long\"\n";
  // 33 is one more than the player uses, the smallest count that has to warn.
  for (int i = 0; i < 33; ++i) text += "key\n";
  // The temporary Files lives until the end of this statement, long enough for the reader that
  // points to it. Too many keys is a warning and no error, so the result is still ok.
  DescriptionResult d = ParseDescription(text, Files().Reader());
  ASSERT_TRUE(d.ok()) << d.error;
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("33 keys; the player uses the first 32"), std::string::npos);
}

}  // namespace
}  // namespace kel::anim
