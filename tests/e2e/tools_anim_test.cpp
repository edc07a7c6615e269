// The animation tools through the kel command: `kel anim build` and
// `kel anim dump`, their round trip through a folder, and their failures.
#include <gtest/gtest.h>

#include "fixtures/anim_writer.h"
#include "fixtures/temp_dir.h"

namespace kel::test {
namespace {

// The description goes to binary, back to text with its media files, and to binary again. The
// picture and the sound hold placeholder bytes, since the tools only carry them along.
TEST(ToolsAnim, BuildDumpBuildGivesTheSameBytes) {
  TempDir dir;
  dir.Write("src/face.png", "not decoded by the tools");
  dir.Write("src/sub/chime.wav", "RIFF");
  dir.Write("src/face.txt",
            "name \"顔\"\n"
            "size 64 32\n"
            "image \"ImgDat0\" \"face.png\"\n"
            "sound \"SndDat0\" \"sub/chime.wav\"\n"
            "motion \"normal\"\n"
            "  layer \"parent\"\n"
            "    key\n"
            "  layer \"eye\"\n"
            "    key draw=image src=0,0,32,32 dst=4,4,36,36\n"
            "    key time=500 control=sound param=0\n"
            "    key time=1000 control=jump param=0\n");
  const auto p = [&](const char* n) { return (dir.path() / n).string(); };
  RunResult r = RunKel({"anim", "build", p("src/face.txt"), p("face.b")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunKel({"anim", "dump", p("face.b"), p("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("name \"顔\""), std::string::npos) << r.out;
  // Dump names its output after the input: face.b gives face.txt, face_img0.png and face_snd0.wav.
  // The same text also goes to standard output.
  EXPECT_EQ(dir.Read("out/face.txt"), r.out);
  EXPECT_EQ(dir.Read("out/face_img0.png"), "not decoded by the tools");
  EXPECT_EQ(dir.Read("out/face_snd0.wav"), "RIFF");
  r = RunKel({"anim", "build", p("out/face.txt"), p("again.b")});
  ASSERT_EQ(r.status, 0) << r.err;
  // The second build reads the renamed media files in out, so equal bytes show that the media file
  // names do not reach the binary and that the dump lost nothing.
  EXPECT_EQ(dir.Read("again.b"), dir.Read("face.b"));
  // Without a folder only the description is printed.
  r = RunKel({"anim", "dump", p("face.b")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, dir.Read("out/face.txt"));
}

// A dump of the older format must itself be valid input for build, which then writes the newer
// format.
TEST(ToolsAnim, OlderFilesDumpAsAbmp10Descriptions) {
  TempDir dir;
  FixAbmp7 old;
  old.motions = {{"walk", {FixLegacyLayer{"body", {}}}}};
  old.image = "img";
  dir.Write("old.b", WriteAbmp7Fixture(old));
  const auto p = [&](const char* n) { return (dir.path() / n).string(); };
  RunResult r = RunKel({"anim", "dump", p("old.b"), p("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("converted from an ABMP7 file"), std::string::npos);
  r = RunKel({"anim", "build", p("out/old.txt"), p("new.b")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.Read("new.b").substr(0, 6), "abmp10");
}

// Status 2 means the input could not be used and status 1 a wrong command line; a warning still
// leaves status 0.
TEST(ToolsAnim, Failures) {
  TempDir dir;
  dir.Write("bad.txt", "motion \"m\"\nkey\n");
  dir.Write("junk.b", "junk");
  dir.Write("long.txt", "motion \"m\"\nlayer \"l\"\n" + [] {
    std::string keys;
    for (int i = 0; i < 40; ++i) keys += "key\n";
    return keys;
  }());
  const auto p = [&](const char* n) { return (dir.path() / n).string(); };
  // The err text need only occur somewhere in the error output. An empty one is found in every
  // string, so the usage rows check the status alone.
  struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"anim", "build", p("bad.txt"), p("x.b")}, 2, "bad.txt:2: key before any layer"},
      {{"anim", "build", p("none.txt"), p("x.b")}, 2, "cannot read"},
      {{"anim", "dump", p("junk.b")}, 2, "neither an abmp10 nor an ABMP7 animation"},
      {{"anim", "dump", p("none.b")}, 2, "cannot read"},
      {{"anim", "build", p("long.txt"), p("long.b")}, 0, "warning: layer \"l\" has 40 keys"},
      {{"anim"}, 1, ""},
      {{"anim", "build", p("bad.txt")}, 1, ""},
  };
  for (const auto& c : cases) {
    RunResult r = RunKel(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  // The failed builds that name x.b as their target must not leave a partial file there.
  EXPECT_FALSE(dir.Exists("x.b"));
}

}  // namespace
}  // namespace kel::test
