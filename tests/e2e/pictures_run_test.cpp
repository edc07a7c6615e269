// Pictures on screen end to end: img objects in a game run headless, their
// frames dumped and every pixel checked against the blending, fading and
// easing formulas; animations' first keys, stepping and loops; an older
// animation file and its rebuilt form draw the same frames.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/anim_writer.h"
#include "fixtures/game_run.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/pack_fixture.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_dir.h"
#include "graphics/image_decode.h"

namespace kel::test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

std::string Picture(int w, int h, uint32_t colour) {
  return WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

struct Frames {
  std::vector<DecodedImage> images;
  uint32_t At(size_t frame, int x, int y) const {
    const DecodedImage& f = images[frame];
    return f.pixels[static_cast<size_t>(y) * f.width + x] & 0xFFFFFF;
  }
};

// Runs the game headless at tick-ms and decodes the frames of the given ticks.
Frames RunFrames(const TempDir& game, int tickMs, const std::vector<int>& ticks) {
  RunResult r;
  const std::vector<std::string> png = RunAndDumpFrames(game, tickMs, ticks, r);
  EXPECT_EQ(r.status, 0) << r.err;
  Frames f;
  for (size_t i = 0; i < ticks.size(); ++i) {
    f.images.push_back(
        DecodePng({reinterpret_cast<const uint8_t*>(png[i].data()), png[i].size()}));
    EXPECT_TRUE(f.images.back().ok()) << "tick " << ticks[i];
  }
  return f;
}

// One channel of the alpha blend: D + floor((T - D) * a / 128).
int Mix(int t, int d, int a) { return d + static_cast<int>(std::floor((t - d) * a / 128.0)); }

// The layer curves' position at progress c of 1024.
int32_t Interp(int32_t a, int32_t b, int curve, int32_t c) {
  if (a == b || c < 1) return a;
  if (c > 1023) return b;
  if (curve == 3) {
    const int64_t k = std::llround(std::pow(1024.0 - c, 2.4) / 16384);
    return static_cast<int32_t>((a * k + b * (1024 - k)) / 1024);
  }
  return static_cast<int32_t>((int64_t{a} * (1024 - c) + int64_t{b} * c) / 1024);
}

TEST(PicturesRun, PositionsDepthsAndBlending) {
  TempDir game;
  game.Write("red.png", Picture(100, 50, kRed));
  game.Write("blue.png", Picture(40, 40, kBlue));
  WriteStartupScript(game,
                     "@@TOP\n"
                     "\\gvar,img,red,green,blue\n"
                     "\\scp,red\n\\l,\"red.png\"\n\\p,10,20,0,0\n\\e\n"
                     // drawn after the red picture but above it: depth three million
                     "\\scp,green\n\\fr,0,0,50,50,$8000FF00\n\\p,30,30,3000000,0\n\\e\n"
                     // created last, but below everything
                     "\\scp,blue\n\\l,\"blue.png\"\n\\p,0,0,-5,0\n\\e\n");
  const Frames f = RunFrames(game, 100, {3});
  EXPECT_EQ(f.At(0, 5, 5), 0x0000FFu);    // blue alone
  EXPECT_EQ(f.At(0, 15, 25), 0xFF0000u);  // red over blue: an opaque picture copies
  EXPECT_EQ(f.At(0, 109, 69), 0xFF0000u);
  EXPECT_EQ(f.At(0, 110, 20), 0u);        // right and bottom are exclusive
  EXPECT_EQ(f.At(0, 10, 70), 0u);
  // Green at opacity 128 (a = 64) over red, and over the black background.
  const uint32_t overRed = static_cast<uint32_t>(Mix(0, 255, 64)) << 16 | Mix(255, 0, 64) << 8;
  EXPECT_EQ(f.At(0, 50, 40), overRed);
  EXPECT_EQ(f.At(0, 35, 75), static_cast<uint32_t>(Mix(255, 0, 64)) << 8);
  EXPECT_EQ(f.At(0, 79, 79), static_cast<uint32_t>(Mix(255, 0, 64)) << 8);
  EXPECT_EQ(f.At(0, 80, 79), 0u);
}

TEST(PicturesRun, AlignmentOnTheAnchor) {
  TempDir game;
  game.Write("wide.png", Picture(200, 50, kRed));
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,img,a,b\n"
                     "\\scp,a\n\\l,\"wide.png\"\n\\alg,1,1\n\\p,400,300,0,0\n\\e\n"
                     "\\scp,b\n\\l,\"wide.png\"\n\\alg,2,2\n\\p,800,600,0,0\n\\e\n");
  const Frames f = RunFrames(game, 100, {3});
  EXPECT_EQ(f.At(0, 299, 300), 0u);
  EXPECT_EQ(f.At(0, 300, 300), 0xFF0000u);
  EXPECT_EQ(f.At(0, 499, 300), 0xFF0000u);
  EXPECT_EQ(f.At(0, 500, 300), 0u);
  EXPECT_EQ(f.At(0, 400, 274), 0u);
  EXPECT_EQ(f.At(0, 400, 275), 0xFF0000u);
  EXPECT_EQ(f.At(0, 400, 324), 0xFF0000u);
  EXPECT_EQ(f.At(0, 599, 570), 0u);  // right and bottom edges on the corner
  EXPECT_EQ(f.At(0, 600, 550), 0xFF0000u);
  EXPECT_EQ(f.At(0, 799, 599), 0xFF0000u);
}

TEST(PicturesRun, FadesAndEasedMovesAtGivenTicks) {
  TempDir game;
  game.Write("bar.png", Picture(100, 10, kRed));
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,img,a\n\\scp,a\n\\l,\"bar.png\"\n"
                     "\\a,0,0\n\\a,255,1000\n\\mm,3\n\\p,0,100,0,0\n\\p,500,100,0,1000\n\\e\n");
  // The script runs in tick 1; loading holds the clock in tick 2; from tick 3
  // on every tick advances 100 ms.
  const std::vector<int> ticks = {2, 3, 5, 7, 9, 11, 12, 20};
  const Frames f = RunFrames(game, 100, ticks);
  for (size_t i = 0; i < ticks.size(); ++i) {
    const int elapsed = std::min(1000, (ticks[i] - 2) * 100);
    const int32_t c = 1024 - (1000 - elapsed) * 1024 / 1000;
    const int32_t x = Interp(0, 500, 3, c);
    const int32_t alpha = Interp(0, 255, 1, c);
    // The picture at opacity alpha: S' = 254 (255 * 255 / 256), S'_A =
    // floor(255 * alpha / 256), a = S'_A / 2; at full opacity it is copied.
    const uint32_t red = alpha == 255 ? 0xFF0000u
                                      : static_cast<uint32_t>(Mix(254, 0, 255 * alpha / 256 / 2))
                                            << 16;
    SCOPED_TRACE("tick " + std::to_string(ticks[i]) + " x " + std::to_string(x) + " alpha " +
                 std::to_string(alpha));
    EXPECT_EQ(f.At(i, x, 105), red);
    EXPECT_EQ(f.At(i, x + 99, 105), red);
    if (x > 0) {
      EXPECT_EQ(f.At(i, x - 1, 105), 0u);
    }
    EXPECT_EQ(f.At(i, x + 100, 105), 0u);
  }
}

// A sprite sheet of four 64 x 64 frames in four colours.
const uint32_t kFrameColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
std::string Sheet() {
  std::vector<uint32_t> px(256 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) px[static_cast<size_t>(y) * 256 + x] = kFrameColours[x / 64];
  return WritePng(256, 64, px);
}

TEST(PicturesRun, AnimationsStepLoopAndWaitForTheirFirstKey) {
  TempDir game;
  FixKey k0 = DrawKey(0, 64, 64);
  k0.src_curve = 7;
  FixKey k1 = ControlKey(1000, 1, 0);  // the sheet's far end, and a jump back
  k1.src = {256, 0, 320, 64};
  FixKey late;  // a white fill from 600 ms on
  late.time = 600;
  late.draw = 1;
  late.dst = {100, 0, 120, 20};
  FixAnim a;
  a.motions = {{"m",
                {{"p", {FixKey{}}},
                 {"sheet", {k0, k1}},
                 {"late", {late, ControlKey(5000, 0)}}}}};
  a.images = {{"ImgDat0", 3, Sheet()}};
  game.Write("anim/sheet.b", WriteAbmp10Fixture(a));
  game.Write("still.png", Picture(10, 10, kBlue));
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,img,s,p\n\\scp,s\n\\l,\"anim\\sheet.b\"\n\\p,0,100,0,0\n\\e\n"
                     "\\scp,p\n\\l,\"still.png\"\n\\p,700,0,0,0\n\\e\n");
  // Elapsed 0, 250, 500, 750, 1000 (the jump), 1250, and much later.
  const std::vector<int> ticks = {2, 3, 4, 5, 6, 7, 200};
  const Frames f = RunFrames(game, 250, ticks);
  const int shown[] = {0, 1, 2, 3, 0, 1};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE("tick " + std::to_string(ticks[i]));
    EXPECT_EQ(f.At(i, 32, 132), kFrameColours[shown[i]] & 0xFFFFFF);
    EXPECT_EQ(f.At(i, 64, 132), 0u);
    const bool after = (ticks[i] - 2) * 250 >= 600;
    EXPECT_EQ(f.At(i, 110, 110), after ? 0xFFFFFFu : 0u);
  }
  // A still picture shows forever.
  EXPECT_EQ(f.At(6, 705, 5), 0x0000FFu);
  EXPECT_EQ(f.At(1, 705, 5), 0x0000FFu);
}

TEST(PicturesRun, AnOlderFileAndItsRebuiltFormDrawTheSameFrames) {
  TempDir game;
  FixAbmp7 old;
  FixLegacyLayer parent{"p", {}};  // every key opaque: the parent shows the body
  for (FixLegacyKey& k : parent.keys) k.colour = 0xFF000000;
  FixLegacyLayer body{"body", {}};
  for (int i = 0; i < 32; ++i) {
    FixLegacyKey& k = body.keys[static_cast<size_t>(i)];
    k.time = i * 100;
    k.type = static_cast<uint8_t>(i % 3 == 0 ? 2 : i % 3 == 1 ? 15 : 9);  // draw, fill, stretch
    k.colour = 0xC0000000u | static_cast<uint32_t>(0x203040 * (i + 1));
    k.src = {0, 0, 32, 32};
    k.dst = {static_cast<int16_t>(i * 5), 10, static_cast<int16_t>(i * 5 + 48), 58};
    k.dst_curve = 1;
    k.colour_curve = static_cast<uint8_t>(i % 2);
  }
  body.keys[31].control = 1;  // loop
  old.motions = {{"m", {parent, body}}};
  old.image = Picture(32, 32, 0xFF80C0FF);
  game.Write("old.b", WriteAbmp7Fixture(old));
  RunResult r = RunKel({"anim", "dump", (game.path() / "old.b").string(), (game.path() / "d").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunKel({"anim", "build", (game.path() / "d" / "old.txt").string(), (game.path() / "new.b").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int> ticks = {2, 4, 9, 15, 23, 30, 37, 41};
  Frames frames[2];
  for (int which = 0; which < 2; ++which) {
    WriteStartupScript(game, std::string("@@TOP\n\\gvar,img,a\n\\scp,a\n\\l,\"") +
                                 (which ? "new.b" : "old.b") + "\"\n\\p,50,50,0,0\n\\e\n");
    frames[which] = RunFrames(game, 70, ticks);
  }
  for (size_t i = 0; i < ticks.size(); ++i) {
    bool drawn = false;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(frames[0].At(i, x, y), frames[1].At(i, x, y)) << "tick " << ticks[i] << " at " << x << "," << y;
        drawn = drawn || frames[0].At(i, x, y) != 0;
      }
    EXPECT_TRUE(drawn) << "tick " << ticks[i];
  }
}

TEST(PicturesRun, LooseScriptRunsMountThePacksPresentWithoutAMountFile) {
  TempDir game;
  const std::string png = Picture(20, 20, kBlue);
  WritePackFile(game.path() / "GameData" / "data0.pack", {{"pic\\packed.png", png}});
  WriteStartupScript(game, "@@TOP\n\\gvar,img,a\n\\scp,a\n\\l,\"pic\\packed.png\"\n\\e\n");
  const Frames f = RunFrames(game, 100, {3});
  EXPECT_EQ(f.At(0, 10, 10), 0x0000FFu);
  // Without the pack the game still starts on its loose files, and the
  // picture is missing.
  fs::remove(game.path() / "GameData" / "data0.pack");
  RunResult r = RunGameHeadless(game, {"--frames", "3"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("pic\\packed.png"), std::string::npos) << r.err;
}

TEST(PicturesRun, MessageObjectsGetTheirWindowsInAGame) {
  // The session's layer factory makes message windows too: text typed in one
  // shows inside its text area and nowhere else.
  TempDir game;
  WriteStartupScript(game,
                     "@@TOP\n\\gvar,msg,m\n\\scp,m\n\\p,100,50,5\n\\e\n"
                     "\\ts,10,20,600,140\n\\t,Hello\n\\msg\n");
  const Frames f = RunFrames(game, 100, {40});
  bool inside = false, outside = false;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool in = x >= 110 && x < 700 && y >= 70 && y < 190;
      (in ? inside : outside) = (in ? inside : outside) || f.At(0, x, y) != 0;
    }
  EXPECT_TRUE(inside);
  EXPECT_FALSE(outside);
}

TEST(PicturesRun, MessageLayersFollowThePlayersWindowOpacity) {
  // "*message" and "*mesalpha" layers of a frame picture are drawn at the
  // player's MessageAlpha; other layers keep their own opacity.
  TempDir game;
  auto fill = [](int16_t left, uint8_t opacity) {
    FixKey k;
    k.draw = 1;
    k.dst = {left, 0, static_cast<int16_t>(left + 20), 20};
    k.opacity = opacity;
    return k;
  };
  FixAnim a;
  a.motions = {{"m",
                {{"p", {FixKey{}}},
                 {"*Message", {fill(0, 255)}},
                 {"*MesAlpha", {fill(30, 255)}},
                 {"half", {fill(60, 128)}},
                 {"plain", {fill(90, 255)}}}}};
  game.Write("frame.b", WriteAbmp10Fixture(a));
  WriteStartupScript(game, "@@TOP\n\\gvar,img,w\n\\scp,w\n\\l,\"frame.b\"\n\\p,0,0,0,0\n\\e\n");
  const struct {
    const char* config;
    bool scaled;
  } cases[] = {{nullptr, false}, {"MessageAlpha=128\r\n", true}, {"MessageAlpha=255\r\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config ? c.config : "no settings file");
    if (c.config) game.Write("GameData/System/config.txt", c.config);
    const Frames f = RunFrames(game, 100, {3});
    const uint32_t half = f.At(0, 70, 10);
    ASSERT_NE(half, 0u);
    ASSERT_NE(half, 0xFFFFFFu);
    EXPECT_EQ(f.At(0, 10, 10), c.scaled ? half : 0xFFFFFFu);
    EXPECT_EQ(f.At(0, 40, 10), c.scaled ? half : 0xFFFFFFu);
    EXPECT_EQ(f.At(0, 100, 10), 0xFFFFFFu);
  }
}

TEST(PicturesRun, AMouthLoopsWhileTheVoiceOnItsChannelIsLoud) {
  // A layer red from 0 ms, a lip-sync key at 100 ms (back to 20 ms while the
  // level of the layer's stream channel is above 32 of 255) and blue from
  // 150 ms: with a loud voice playing on snd(0) it stays before blue.
  TempDir game;
  game.Write("System/etc/Game.dat", "MulBGMVolume=256\r\nMulVOICEVolume=256\r\nMulSEVolume=256\r\n");
  OggSpec voice;
  voice.seconds = 4.0;
  voice.amplitude = 0.8;
  game.Write("voice/v.ogg", MakeOgg(voice));
  auto fill = [](int32_t time, uint32_t colour) {
    FixKey k;
    k.time = time;
    k.draw = 1;
    k.dst = {0, 0, 20, 20};
    k.mul = colour;
    return k;
  };
  FixAnim a;
  a.motions = {{"m",
                {{"p", {FixKey{}}},
                 {"lip", {fill(0, 0xFF0000), ControlKey(100, 4, 0), fill(150, 0x0000FF),
                          ControlKey(9000, 0)}}}}};
  game.Write("mouth.b", WriteAbmp10Fixture(a));
  for (bool talking : {false, true}) {
    SCOPED_TRACE(talking ? "talking" : "silent");
    WriteStartupScript(game, std::string("@@TOP\n") +
                                 (talking ? "\\scp,snd(0)\n\\l,\"voice\\v.ogg\"\n\\p,1\n" : "") +
                                 // the voice is heard from its first refilled half buffer
                                 "\\wait,1000\n\\gvar,img,m\n\\scp,m\n\\l,\"mouth.b\"\n\\sc,0\n\\e\n");
    const Frames f = RunFrames(game, 50, {40});
    if (talking) {
      EXPECT_NE(f.At(0, 10, 10), 0x0000FFu);
      EXPECT_NE(f.At(0, 10, 10) & 0xFF0000u, 0u);
    } else {
      EXPECT_EQ(f.At(0, 10, 10), 0x0000FFu);
    }
  }
}

TEST(PicturesRun, TheDemoShowsItsSceneAndEnds) {
  const fs::path demo = fs::path(KEL_BINARY).parent_path() / "demo";
  if (!fs::is_directory(demo / "GameData")) GTEST_SKIP() << "the demo is not built";
  TempDir dir;
  const fs::path early = dir.path() / "early.png", late = dir.path() / "late.png";
  // The demo asks for the hero's name before the talk.
  const std::string answers = dir.Write("answers.txt", "TextInput ok\n").string();
  RunResult r = RunKel({"run", "--headless", "--tick-ms", "25", "--save-dir", (dir.path() / "s").string(),
                        "--answers", answers, "--dump-frame", "200:" + early.string(),
                        "--dump-frame", "1400:" + late.string(), "--frames", "1401", demo.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string a = ReadFileBytes(early), b = ReadFileBytes(late);
  const DecodedImage scene = DecodePng({reinterpret_cast<const uint8_t*>(a.data()), a.size()});
  const DecodedImage after = DecodePng({reinterpret_cast<const uint8_t*>(b.data()), b.size()});
  ASSERT_TRUE(scene.ok() && after.ok());
  // At 5 s the sky, the girl and the sparkle are on screen; after the scene
  // (when nobody plays, its talk goes on in auto mode and the choice goes
  // to the stars after 8 s: then the night, the evening again and the fade
  // to black, 34 s in all) everything is black.
  int lit = 0;
  for (uint32_t p : scene.pixels) lit += (p & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 800 * 600 * 9 / 10);
  for (uint32_t p : after.pixels) ASSERT_EQ(p & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace kel::test
