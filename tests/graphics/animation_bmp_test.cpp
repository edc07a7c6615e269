// TAnimationBmp: still pictures and rectangles that show forever, the layer
// clocks and every control key on their exact milliseconds, the curves, the
// parent layer, hit areas, sounds and the sharing of decoded pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/fake_picture_host.h"
#include "fixtures/anim_writer.h"
#include "fixtures/png_writer.h"
#include "graphics/animation_bmp.h"
#include "graphics/cell_draw.h"

namespace kel {
namespace {

using test::FixAnim;
using test::FixKey;
using test::FixLayer;

std::string Png(int w, int h, uint32_t colour = 0xFF336699) {
  return test::WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

// The commands one Draw queues.
std::vector<CellCommand> Drawn(TAnimationBmp& a, float x = 0, float y = 0, float z = 0,
                               int alpha = 255) {
  TARGB8888CellDraw cells;
  a.Draw(cells, x, y, z, alpha);
  return cells.Queued();
}

bool LoadFile(TAnimationBmp& a, const std::string& bytes, const std::string& name) {
  MemoryStream s(bytes);
  return a.Load(s, name);
}

// An animation of one motion: a neutral parent and the given layers.
FixAnim OneMotion(std::vector<FixLayer> layers, int imageSide = 0) {
  FixAnim f;
  layers.insert(layers.begin(), FixLayer{"parent", {FixKey{}}});
  f.motions = {{"m", std::move(layers)}};
  if (imageSide > 0) f.images = {{"ImgDat0", 3, Png(imageSide, imageSide)}};
  return f;
}

TEST(AnimationBmp, StillPictureShowsForever) {
  test::FakePictureHost host;
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, Png(20, 10), "bg\\Room.PNG"));
  EXPECT_EQ(a.Name(), "Room");
  EXPECT_EQ(host.keys, std::vector<std::string>{"bg\\Room.PNG"});
  for (int t = 0; t < 200; ++t) {
    auto cmds = Drawn(a, 5, 6, 7);
    ASSERT_EQ(cmds.size(), 1u) << t;
    EXPECT_EQ(cmds[0].type, CellCommand::kDraw);
    EXPECT_EQ(cmds[0].dst.left, 5);
    EXPECT_EQ(cmds[0].dst.top, 6);
    EXPECT_EQ(cmds[0].src.right, 20);
    EXPECT_EQ(cmds[0].src.bottom, 10);
    EXPECT_EQ(cmds[0].blend, kBmAlpha);
    EXPECT_EQ(cmds[0].sort_key, 7 * 1024);
    a.Advance(37);
  }
  EXPECT_FALSE(a.IsFinished());
  a.Clear();
  EXPECT_EQ(host.imageReleases, 1);
}

TEST(AnimationBmp, RectangleFillsWithItsColour) {
  test::FakePictureHost host;
  TAnimationBmp a(host);
  a.MakeRect(10, 20, 100, 50, 0x80FF0000);
  a.Advance(5000);
  auto cmds = Drawn(a, 1, 2);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].type, CellCommand::kFill);
  EXPECT_EQ(cmds[0].dst.left, 11);
  EXPECT_EQ(cmds[0].dst.top, 22);
  EXPECT_EQ(cmds[0].dst.right, 101);
  EXPECT_EQ(cmds[0].dst.bottom, 52);
  EXPECT_EQ(cmds[0].multiply, 0xFF0000u);
  EXPECT_EQ(cmds[0].add, 0u);
  EXPECT_EQ(cmds[0].opacity, 0x80);
}

TEST(AnimationBmp, ALayerBeforeItsFirstKeyDrawsNothing) {
  test::FakePictureHost host;
  TAnimationBmp a(host);
  const std::string file = test::WriteAbmp10Fixture(
      OneMotion({{"late", {test::DrawKey(500, 8, 8), test::ControlKey(2000, 0)}}}, 8));
  ASSERT_TRUE(LoadFile(a, file, "late.b"));
  EXPECT_TRUE(Drawn(a).empty());
  a.Advance(450);
  EXPECT_TRUE(Drawn(a).empty());
  a.Advance(49);
  EXPECT_TRUE(Drawn(a).empty());  // 499 ms
  a.Advance(1);
  EXPECT_EQ(Drawn(a).size(), 1u);  // 500 ms
}

TEST(AnimationBmp, ControlsRunOnTheirExactMilliseconds) {
  // Jump at 1000 to key 0 (a later key keeps the clock from ending).
  {
    test::FakePictureHost host;
    TAnimationBmp a(host);
    ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(OneMotion({{"l", {FixKey{}, test::ControlKey(1000, 1, 0),
                                                                      test::ControlKey(2000, 0)}}})),
                         "j.b"));
    a.Advance(980);
    EXPECT_EQ(a.LayerClock(1), 980);
    a.Advance(50);  // the step ends at 1030
    EXPECT_EQ(a.LayerClock(1), 30);
  }
  // Wait 2 s once per pass over the key; a jump back passes it again.
  {
    test::FakePictureHost host;
    TAnimationBmp a(host);
    ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(OneMotion({{"l", {FixKey{}, test::ControlKey(100, 6, 2),
                                                                      test::ControlKey(300, 1, 0),
                                                                      test::ControlKey(400, 0)}}})),
                         "w.b"));
    a.Advance(100);
    EXPECT_EQ(a.LayerClock(1), 100);
    EXPECT_EQ(a.LayerWait(1), 2000);
    a.Advance(1990);
    EXPECT_EQ(a.LayerClock(1), 100);
    a.Advance(30);  // 10 ms of wait left, 20 ms run
    EXPECT_EQ(a.LayerClock(1), 120);
    a.Advance(180);  // 300: jump back to 0
    EXPECT_EQ(a.LayerClock(1), 0);
    a.Advance(100);
    EXPECT_EQ(a.LayerWait(1), 2000);
  }
}

TEST(AnimationBmp, ElapsedTimeRunsInStepsOfFiftyMilliseconds) {
  // A 30 ms wait set at the end of the first step: 120 ms are 50, 50, 20, so
  // the clock reaches 90, not 120.
  test::FakePictureHost host;
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(OneMotion({{"l", {test::ControlKey(0, 10, 3),
                                                                    test::ControlKey(5000, 0)}}})),
                       "s.b"));
  a.Advance(120);
  EXPECT_EQ(a.LayerClock(1), 90);
}

TEST(AnimationBmp, RandomWaitsSoundsAndLipSync) {
  test::FakePictureHost host;
  host.randoms = {1234, 57};
  FixAnim f = OneMotion({{"wait", {test::ControlKey(0, 3, 2), test::ControlKey(9000, 0)}},
                         {"snd", {FixKey{}, test::ControlKey(20, 8, 1), test::ControlKey(9000, 0)}},
                         {"lip", {FixKey{}, test::ControlKey(100, 4, 0), test::ControlKey(9000, 0)}}});
  f.sounds = {{"a", 0, "wave-a"}, {"voice", 1, "wave-bb"}};
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "chara\\talk.b"));
  a.SoundVolume = 200;
  a.DirectSoundChannel = 3;
  a.SoundChannel = 5;
  a.Advance(10);
  EXPECT_EQ(a.LayerWait(1), 1234);  // random(2000)
  ASSERT_EQ(host.randomArgs, std::vector<int32_t>{2000});
  a.Advance(20);
  ASSERT_EQ(host.played.size(), 1u);
  EXPECT_EQ(host.played[0].channel, 3);
  EXPECT_EQ(host.played[0].name, "voice");
  EXPECT_EQ(host.played[0].volume, 200);
  EXPECT_EQ(host.played[0].bytes, 7u);
  a.Advance(50);
  EXPECT_EQ(host.played.size(), 1u);  // once per pass
  // The mouth loops back while the voice is louder than 32 of 255.
  a.Advance(30);  // 110
  EXPECT_EQ(a.LayerClock(3), 110);
  host.level = 33.0 / 255;
  a.Advance(10);
  EXPECT_EQ(host.levelChannel, 5);
  EXPECT_EQ(a.LayerClock(3), 20);  // time[0] + 20
  host.level = 32.0 / 255;
  a.Advance(80);  // 100 again: no jump at level 32
  EXPECT_EQ(a.LayerClock(3), 100);
  EXPECT_EQ(host.keys[0], "chara\\talk_Sound_SndDat0.wav");
  EXPECT_EQ(host.keys[1], "chara\\talk_Sound_SndDat1.ogg");
}

TEST(AnimationBmp, MotionsStartKeysAndEndings) {
  test::FakePictureHost host;
  FixAnim f;
  f.motions = {
      {"first", {{"p", {FixKey{}}}, {"a", {FixKey{}, test::ControlKey(300, 5, 1), test::ControlKey(900, 0)}}}},
      {"second",
       {{"p", {FixKey{}}},
        {"b", {FixKey{}, test::ControlKey(200, 2), test::ControlKey(400, 0), test::ControlKey(800, 7)}},
        {"c", {FixKey{}, test::ControlKey(5000, 0)}}}},
      {"*OnMouse", {}}};
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "m.b"));
  EXPECT_EQ(a.FindMotion("*onmouse"), 2);
  EXPECT_EQ(a.FindMotion("none"), -1);
  EXPECT_EQ(a.MotionName(1), "second");
  a.Advance(290);
  a.Advance(30);  // 320: switch to motion 1 with 20 ms carried over
  EXPECT_EQ(a.CurrentMotion(), 1);
  EXPECT_EQ(a.LayerClock(1), 220);  // its start key (control 2) at 200, plus 20
  EXPECT_EQ(a.LayerClock(2), 20);
  a.Advance(600);  // layer 1 reaches 800: every layer ends
  EXPECT_EQ(a.LayerClock(2), 5000);
  EXPECT_TRUE(a.IsFinished());
  a.SetMotion(7);  // out of range: nothing
  EXPECT_EQ(a.CurrentMotion(), 1);
  a.SetMotion(0);
  EXPECT_EQ(a.LayerClock(1), 0);
  EXPECT_FALSE(a.IsFinished());
}

TEST(AnimationBmp, CurvesAtAFraction) {
  // A layer moving its destination left from 0 to 100 over 1000 ms (the
  // neighbours before and after are 0 and 100 as well).
  const auto leftAt = [](uint8_t curve, int ms, std::deque<int32_t> randoms = {}) {
    test::FakePictureHost host;
    host.randoms = randoms;
    FixKey k0 = test::DrawKey(0, 8, 8);
    k0.dst_curve = curve;
    FixKey k1 = test::DrawKey(1000, 8, 8, 100);
    FixAnim f = OneMotion({{"l", {k0, k1, test::ControlKey(2000, 0)}}}, 8);
    TAnimationBmp a(host);
    EXPECT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "c.b"));
    a.Advance(ms);
    auto cmds = Drawn(a);
    return cmds.empty() ? NAN : cmds[0].dst.left;
  };
  const float t = 0.3f;
  const float eout = 1024 - std::pow(1023 - std::round(t * 1023), 2.4f) / 16384;
  const float ein = std::pow(std::round(t * 1023), 2.4f) / 16384;
  EXPECT_FLOAT_EQ(leftAt(0, 300), 0);
  EXPECT_FLOAT_EQ(leftAt(1, 300), 30);
  // The key after next (the end key) has its left at 0.
  EXPECT_FLOAT_EQ(leftAt(2, 300), (-3 * t * t * t + 3 * t * t + 3 * t + 1) * 100 / 6);
  EXPECT_NEAR(leftAt(3, 300), 100 * eout / 1024, 1e-3);
  EXPECT_NEAR(leftAt(4, 300), 100 * ein / 1024, 1e-3);
  // Hermite with m_k = 100 - 0 and m_q = 0 - 0.
  EXPECT_NEAR(leftAt(5, 300), 100 * t * t * (3 - 2 * t) + 100 * t * (1 - t) * (1 - t), 1e-3);
  // Ease-out plus t x (random(40) - 20): a table value of 45 gives 5 - 20.
  EXPECT_NEAR(leftAt(6, 300, {45}), 100 * eout / 1024 + t * -15, 1e-3);
  EXPECT_FLOAT_EQ(leftAt(9, 300), 0);
}

TEST(AnimationBmp, Curve7StepsASpriteSheet) {
  test::FakePictureHost host;
  FixKey k0 = test::DrawKey(0, 64, 64);
  k0.src_curve = 7;
  FixKey k1 = test::DrawKey(1000, 64, 64);
  k1.src = {256, 0, 320, 64};
  FixAnim f = OneMotion({{"l", {k0, k1, test::ControlKey(2000, 0)}}}, 8);
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "c.b"));
  for (int want : {0, 64, 128, 192}) {
    auto cmds = Drawn(a);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].src.left, want);
    EXPECT_EQ(cmds[0].src.right, want + 64);
    a.Advance(240);
    auto mid = Drawn(a);
    EXPECT_EQ(mid[0].src.left, want) << "between the steps";
    a.Advance(10);
  }
}

TEST(AnimationBmp, ParentLayerPlacesTintsAndFades) {
  test::FakePictureHost host;
  FixKey parent = FixKey{};
  parent.dst = {100, 50, 0, 0};
  parent.src = {3, 4, 0, 0};
  parent.depth = 10;
  parent.add = 0x10F020;
  parent.mul = 0x8080FF;
  parent.opacity = 128;
  FixKey child = test::DrawKey(0, 8, 8, 1, 2);
  child.add = 0x20F000;
  child.mul = 0xFF00FF;
  child.opacity = 255;
  child.depth = 5;
  child.blend = 3;
  FixAnim f;
  f.motions = {{"m", {{"p", {parent}}, {"c", {child}}}}};
  f.images = {{"ImgDat0", 3, Png(8, 8)}};
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "p.b"));
  auto cmds = Drawn(a, 1000, 2000, 3, 128);
  ASSERT_EQ(cmds.size(), 1u);  // the parent draws nothing of its own
  const CellCommand& c = cmds[0];
  EXPECT_EQ(c.dst.left, 1101);
  EXPECT_EQ(c.dst.top, 2052);
  EXPECT_EQ(c.src.left, 3);
  EXPECT_EQ(c.src.top, 4);
  EXPECT_EQ(c.sort_key, (5 + 10 + 3) * 1024);
  EXPECT_EQ(c.add, 0x30FF20u);                       // saturating sum
  EXPECT_EQ(c.multiply, 0x8000FFu);                  // product / 255
  EXPECT_EQ(c.opacity, 255 * 128 / 255 * 128 / 255);  // child x parent x layer
  EXPECT_EQ(c.blend, 5);                             // key blend 3: difference

  // Without a key at its clock the parent hides everything.
  FixKey lateParent;
  lateParent.time = 100;
  f.motions = {{"m", {{"p", {lateParent}}, {"c", {child}}}}};
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "p.b"));
  EXPECT_TRUE(Drawn(a).empty());
}

TEST(AnimationBmp, HitAreasAndTheirLimit) {
  test::FakePictureHost host;
  FixKey hit;
  hit.draw = 5;
  hit.dst = {10, 20, 30, 40};
  std::vector<FixLayer> layers;
  for (int i = 0; i < 40; ++i) layers.push_back({"h", {hit}});
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(OneMotion(layers)), "h.b"));
  a.Advance(0);
  EXPECT_EQ(a.Hits().Count(), THitStack::kMax);
  EXPECT_TRUE(a.Hits().Contains(10, 20));
  EXPECT_FALSE(a.Hits().Contains(30, 20));
  EXPECT_TRUE(Drawn(a).empty());  // hit areas draw nothing
}

TEST(AnimationBmp, LimitsOfLayersKeysAndJumps) {
  test::FakePictureHost host;
  // 40 keys: the player keeps 32, so the layer ends at key 31's time.
  FixLayer many{"many", {}};
  for (int i = 0; i < 40; ++i) many.keys.push_back(test::ControlKey(i * 10, 0));
  // A jump to key 9 of a layer of 3 keys is ignored.
  FixLayer bad{"bad", {FixKey{}, test::ControlKey(100, 1, 9), test::ControlKey(300, 0)}};
  std::vector<FixLayer> layers = {many, bad};
  for (int i = 0; i < 70; ++i) layers.push_back({"x", {FixKey{}}});
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(OneMotion(layers)), "lim.b"));
  a.Advance(500);
  EXPECT_EQ(a.LayerClock(1), 310);
  EXPECT_EQ(a.LayerClock(2), 300);  // ran through the jump to its end
  EXPECT_EQ(a.LayerClock(64), 0);   // not a layer of the player
}

TEST(AnimationBmp, ImagesAreSharedByKeyWithTheirFolder) {
  test::FakePictureHost host;
  const std::string file = test::WriteAbmp10Fixture(OneMotion({{"l", {test::DrawKey(0, 8, 8)}}}, 8));
  TAnimationBmp a(host), b(host), c(host);
  ASSERT_TRUE(LoadFile(a, file, "chara\\face.b"));
  ASSERT_TRUE(LoadFile(b, file, "CHARA\\Face.b"));
  ASSERT_TRUE(LoadFile(c, file, "other\\face.b"));
  EXPECT_EQ(a.Image(0), b.Image(0));  // the same file decodes once
  EXPECT_NE(a.Image(0), c.Image(0));  // the same name in another folder does not share
  EXPECT_EQ(host.keys[0], "chara\\face_Image_ImgDat0.png");
  EXPECT_EQ(host.images.Count(), 2u);
  a.Clear();
  b.Clear();
  c.Clear();
  EXPECT_EQ(host.imageReleases, 3);
}

TEST(AnimationBmp, DamagedFilesLeaveItEmpty) {
  test::FakePictureHost host;
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, Png(4, 4), "a.png"));
  a.SoundVolume = 7;
  EXPECT_FALSE(LoadFile(a, "junk", "a.b"));
  EXPECT_EQ(a.SoundVolume, 255);  // every load starts from a cleared animation
  EXPECT_EQ(a.MotionCount(), 0);
  EXPECT_TRUE(Drawn(a).empty());
  EXPECT_FALSE(LoadFile(a, "junk", "c.png"));  // (a.png is in the cache by its name)
  EXPECT_FALSE(LoadFile(a, Png(4, 4), "a.gif"));
  EXPECT_EQ(host.imageReleases, 1);
  // An entry that does not decode is a missing image: nothing is drawn.
  FixAnim f = OneMotion({{"l", {test::DrawKey(0, 8, 8)}}});
  f.images = {{"ImgDat0", 3, "not a png"}};
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "b.b"));
  EXPECT_EQ(a.Image(0), nullptr);
  EXPECT_TRUE(Drawn(a).empty());
}

TEST(AnimationBmp, MessageLayersFollowTheWindowOpacity) {
  test::FakePictureHost host;
  host.messageOpacity = 128;
  FixKey fill;
  fill.draw = 1;
  fill.dst = {0, 0, 10, 10};
  FixAnim f = OneMotion({{"*Message", {fill}}, {"plain", {fill}}});
  TAnimationBmp a(host);
  ASSERT_TRUE(LoadFile(a, test::WriteAbmp10Fixture(f), "w.b"));
  auto cmds = Drawn(a);
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].opacity, 128);
  EXPECT_EQ(cmds[1].opacity, 255);
}

}  // namespace
}  // namespace kel
