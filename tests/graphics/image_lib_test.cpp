// TImageLib: rectangles and files, reuse, eased moves and fades, alignment and
// edges, reveal regions, masks, mouse-over motions and their events, enabling
// and disabling, deferred requests and the saved record.
#include <gtest/gtest.h>

#include "fixtures/fake_picture_host.h"
#include "fixtures/anim_writer.h"
#include "fixtures/png_writer.h"
#include "graphics/cell_draw.h"
#include "graphics/image_lib.h"

namespace kel {
namespace {

using test::FixAnim;
using test::FixKey;

std::string Png(int w, int h) {
  return test::WritePng(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF204060));
}

// An animation of motions named as given; each draws image 0 (w x h) and
// "*OnMouse"-style motions are told apart by their depth (the motion index).
std::string Motions(std::vector<std::string> names, int w = 40, int h = 20, bool hit = true) {
  return test::NamedMotionsFixture(names, w, h, hit, Png(w, h));
}

// A layer whose clock runs for 9 s (in motion 1 "n" when first is set).
std::string Clock(bool first = false) {
  FixAnim f;
  if (first) f.motions.push_back({"m", {{"p", {FixKey{}}}}});
  f.motions.push_back({"n", {{"p", {FixKey{}}}, {"c", {FixKey{}, test::ControlKey(9000, 0)}}}});
  return test::WriteAbmp10Fixture(f);
}

struct Layer {
  test::FakePictureHost host;
  TARGB8888CellDraw cells;
  TImageLib lib{cells, host};

  std::vector<CellCommand> Drawn(int32_t bits = -1, int32_t ox = 0, int32_t oy = 0) {
    cells.ClearQueue();
    lib.Draw(bits, ox, oy);
    return cells.Queued();
  }
};

TEST(ImageLib, RectangleTexts) {
  Layer l;
  ASSERT_TRUE(l.lib.LoadImage("RECT,10,20,100,50,$80FF0000", "", true));
  EXPECT_EQ(l.lib.FileName(), "RECT,10,20,100,50,$80FF0000");
  l.lib.Show();
  l.lib.MoveTo(300, 200, 0, 0);
  auto cmds = l.Drawn();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].type, CellCommand::kFill);
  EXPECT_EQ(cmds[0].dst.left, 310);
  EXPECT_EQ(cmds[0].dst.top, 220);
  EXPECT_EQ(cmds[0].dst.right, 400);
  EXPECT_EQ(cmds[0].dst.bottom, 250);
  EXPECT_EQ(cmds[0].opacity, 0x80);
  EXPECT_EQ(cmds[0].multiply, 0xFF0000u);
  // Parts that do not read take their defaults; fewer parts make a file name.
  ASSERT_TRUE(l.lib.LoadImage("rect,x,,y,z,w", "", false));
  l.lib.Show();
  cmds = l.Drawn();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].dst.right, 300 + 800);
  EXPECT_EQ(cmds[0].dst.bottom, 200 + 600);
  EXPECT_EQ(cmds[0].opacity, 255);
  EXPECT_FALSE(l.lib.LoadImage("rect,1,2,3,4", "", false));
  EXPECT_EQ(l.lib.FileName(), "rect,1,2,3,4");
  l.lib.MakeRect(1, 2, 3, 4, 0x01020304);
  EXPECT_EQ(l.lib.FileName(), "rect,1,2,3,4,$01020304");
}

TEST(ImageLib, LoadingFilesAndReuse) {
  Layer l;
  l.host.files["face.b"] = Motions({"m"});
  l.host.files["alt.png"] = Png(8, 8);
  ASSERT_TRUE(l.lib.LoadImage("face.b", "", true));
  EXPECT_FALSE(l.lib.Visible());  // hidden at every reload
  l.lib.Show();
  l.lib.Update(700);
  EXPECT_EQ(l.lib.Animation().LayerClock(1), 0);  // a layer of one key has ended at 0
  l.host.files["clock.b"] = Clock();
  ASSERT_TRUE(l.lib.LoadImage("clock.b", "", true));
  l.lib.Show();
  l.lib.Update(700);
  EXPECT_EQ(l.lib.Animation().LayerClock(1), 700);
  // The same names again with reuse: nothing restarts.
  ASSERT_TRUE(l.lib.LoadImage("clock.b", "", true));
  EXPECT_EQ(l.lib.Animation().LayerClock(1), 700);
  EXPECT_TRUE(l.lib.Visible());
  ASSERT_TRUE(l.lib.LoadImage("clock.b", "", false));
  EXPECT_EQ(l.lib.Animation().LayerClock(1), 0);
  // A second file replaces image 0.
  ASSERT_TRUE(l.lib.LoadImage("face.b", "alt.png", true));
  EXPECT_EQ(l.lib.SecondFileName(), "alt.png");
  EXPECT_EQ(l.lib.Width(), 8);
  // A missing file: empty, names kept as given.
  EXPECT_FALSE(l.lib.LoadImage("none.png", "x.png", true));
  EXPECT_EQ(l.lib.FileName(), "none.png");
  EXPECT_EQ(l.lib.SecondFileName(), "x.png");
  EXPECT_EQ(l.lib.Animation().MotionCount(), 0);
  EXPECT_TRUE(l.lib.LoadImage("", "", true));
  EXPECT_EQ(l.lib.FileName(), "");
}

TEST(ImageLib, EasedMovesAndFades) {
  struct {
    int easing;
    int at;
    int32_t x;
  } cases[] = {{1, 500, 50}, {0, 500, 0}, {0, 999, 0}, {0, 1000, 100}, {3, 500, 81},
               {4, 500, 18}, {1, 1000, 100}, {1, 2000, 100}};
  for (const auto& c : cases) {
    Layer l;
    l.lib.MoveTo(0, 0, 0, 0);
    l.lib.SetEasing(c.easing);
    l.lib.MoveTo(100, 0, 0, 1000);
    l.lib.Update(c.at);
    EXPECT_EQ(l.lib.X(), c.x) << "easing " << c.easing << " at " << c.at;
  }
  // A second move midway starts from the first move's target.
  Layer l;
  l.lib.MoveTo(100, 10, 5, 1000);
  l.lib.Update(500);
  EXPECT_EQ(l.lib.X(), 50);
  l.lib.MoveTo(200, 10, 5, 1000);
  l.lib.Update(500);
  EXPECT_EQ(l.lib.X(), 150);
  EXPECT_EQ(l.lib.TargetZ(), 5);
  // Fades are linear whatever the easing.
  l.lib.SetEasing(0);
  l.lib.FadeTo(0, 1000);
  l.lib.Update(500);
  EXPECT_EQ(l.lib.Alpha(), 127);
  l.lib.Update(500);
  EXPECT_EQ(l.lib.Alpha(), 0);
  // Products of far coordinates and long times stay exact.
  l.lib.SetEasing(1);
  l.lib.MoveTo(0, 0, 0, 0);
  l.lib.MoveTo(2000000000, -2000000000, 0, 2000000000);
  l.lib.Update(1000000000);
  EXPECT_EQ(l.lib.X(), 1000000000);
  EXPECT_EQ(l.lib.Y(), -1000000000);
}

TEST(ImageLib, AlignmentAndEdges) {
  Layer l;
  l.host.files["wide.png"] = Png(200, 50);
  ASSERT_TRUE(l.lib.LoadImage("wide.png", "", true));
  l.lib.Show();
  l.lib.SetAlign(1, 0);
  l.lib.MoveTo(400, 100, 0, 0);
  EXPECT_EQ(l.lib.EdgeX(1), 400);
  EXPECT_EQ(l.lib.EdgeX(0), 300);
  EXPECT_EQ(l.lib.EdgeX(2), 500);
  EXPECT_EQ(l.lib.EdgeY(2), 150);
  auto cmds = l.Drawn(-1, 7, 8);
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].dst.left, 307);
  EXPECT_EQ(cmds[0].dst.top, 108);
  l.lib.SetAlign(2, 2);
  cmds = l.Drawn();
  EXPECT_EQ(cmds[0].dst.left, 200);
  EXPECT_EQ(cmds[0].dst.top, 50);
}

TEST(ImageLib, DrawnOnlyWhenShownLoadedOpaqueAndInTheMask) {
  Layer l;
  l.host.files["a.png"] = Png(10, 10);
  EXPECT_TRUE(l.Drawn().empty());  // nothing loaded
  ASSERT_TRUE(l.lib.LoadImage("a.png", "", true));
  EXPECT_TRUE(l.Drawn().empty());  // hidden
  l.lib.Show();
  EXPECT_EQ(l.Drawn().size(), 1u);
  l.lib.SetDrawMask(2);
  EXPECT_TRUE(l.Drawn(1).empty());
  EXPECT_EQ(l.Drawn(3).size(), 1u);
  l.lib.FadeTo(0, 0);
  EXPECT_TRUE(l.Drawn(3).empty());
  l.lib.FadeTo(300, 0);
  ASSERT_EQ(l.Drawn(3).size(), 1u);
  EXPECT_EQ(l.Drawn(3)[0].opacity, 255);
}

TEST(ImageLib, RevealRegionFollowsThePointer) {
  Layer l;
  l.host.files["a.png"] = Png(100, 100);
  ASSERT_TRUE(l.lib.LoadImage("a.png", "", true));
  l.lib.Show();
  l.lib.MoveTo(50, 50, 0, 0);
  l.lib.SetRegion(10, 10, 20, 20);
  l.lib.MouseMove(-1, 0, 0);
  EXPECT_TRUE(l.Drawn().empty());
  l.lib.MouseMove(-1, 60, 60);  // (10, 10) inside the layer
  EXPECT_EQ(l.Drawn().size(), 1u);
  l.lib.MouseMove(-1, 70, 65);  // right edge is exclusive
  EXPECT_TRUE(l.Drawn().empty());
}

TEST(ImageLib, MouseOverMotionsAndEvents) {
  Layer l;
  l.host.files["b.b"] = Motions({"normal", "*OnMouse", "*OffMouse"});
  ASSERT_TRUE(l.lib.LoadImage("b.b", "", true));
  l.lib.Enable();
  l.lib.MoveTo(100, 100, 0, 0);
  l.lib.Update(0);
  int enters = 0, leaves = 0;
  l.lib.OnMouseEnter = [&](TImageLib&) { ++enters; };
  l.lib.OnMouseLeave = [&](TImageLib&) { ++leaves; };
  l.lib.MouseMove(-1, 110, 105);
  EXPECT_EQ(l.lib.CurrentMotion(), 1);
  l.lib.Update(10);
  l.lib.MouseMove(-1, 111, 105);  // still inside: no second enter
  EXPECT_EQ(enters, 1);
  l.lib.MouseMove(-1, 10, 10);
  EXPECT_EQ(l.lib.CurrentMotion(), 2);
  EXPECT_EQ(leaves, 1);
  l.lib.MouseMove(-1, 10, 11);
  EXPECT_EQ(leaves, 1);
  // The input mask and an inactive layer ignore the pointer.
  l.lib.SetInputMask(4);
  l.lib.MouseMove(2, 110, 105);
  EXPECT_EQ(enters, 1);
  // Without an "*OnMouse" motion every report inside raises the enter event.
  Layer m;
  m.host.files["c.b"] = Motions({"normal"});
  ASSERT_TRUE(m.lib.LoadImage("c.b", "", true));
  m.lib.Enable();
  m.lib.Update(0);
  int n = 0;
  m.lib.OnMouseEnter = [&](TImageLib&) { ++n; };
  m.lib.OnMouseLeave = [&](TImageLib&) { FAIL(); };
  m.lib.MouseMove(-1, 5, 5);
  m.lib.MouseMove(-1, 6, 5);
  m.lib.MouseMove(-1, 600, 5);
  EXPECT_EQ(n, 2);
  // The layer's own hit rectangle counts too.
  Layer h;
  h.host.files["d.b"] = Motions({"normal", "*OnMouse"}, 40, 20, false);
  ASSERT_TRUE(h.lib.LoadImage("d.b", "", true));
  h.lib.Enable();
  h.lib.Update(0);
  h.lib.MouseMove(-1, 5, 5);
  EXPECT_EQ(h.lib.CurrentMotion(), 0);
  h.lib.SetHitRect(0, 0, 10, 10);
  h.lib.Update(0);
  h.lib.MouseMove(-1, 5, 5);
  EXPECT_EQ(h.lib.CurrentMotion(), 1);
}

TEST(ImageLib, EnableDisableAndMotionsOnInactiveLayers) {
  Layer plain;
  plain.host.files["a.b"] = Motions({"normal", "other"});
  ASSERT_TRUE(plain.lib.LoadImage("a.b", "", true));
  plain.lib.Enable();
  plain.lib.Disable();  // no "*Disable" motion: hidden
  EXPECT_FALSE(plain.lib.Visible());
  plain.lib.Show();
  plain.lib.Hide();
  plain.lib.SetMotion(1, false);  // inactive: hidden first
  EXPECT_FALSE(plain.lib.Visible());
  EXPECT_EQ(plain.lib.CurrentMotion(), 1);
  plain.lib.SetMotion(-1, true);
  EXPECT_EQ(plain.lib.CurrentMotion(), 1);

  Layer look;
  look.host.files["b.b"] = Motions({"normal", "*Disable", "*Enable", "*OnMouse"});
  ASSERT_TRUE(look.lib.LoadImage("b.b", "", true));
  look.lib.Enable();
  EXPECT_EQ(look.lib.CurrentMotion(), 2);  // "*Enable" when it was not active
  look.lib.Disable();
  EXPECT_TRUE(look.lib.Visible());
  EXPECT_FALSE(look.lib.Active());
  EXPECT_EQ(look.lib.CurrentMotion(), 1);
  look.lib.Update(0);
  look.lib.MouseMove(-1, 5, 5);  // disabled: no mouse-over
  EXPECT_EQ(look.lib.CurrentMotion(), 1);
  look.lib.Disable();  // already disabled and visible: keeps its look
  EXPECT_TRUE(look.lib.Visible());
}

TEST(ImageLib, MotionEventOnTheWatchedMotion) {
  Layer l;
  l.host.files["a.b"] = Motions({"normal", "Done"});
  ASSERT_TRUE(l.lib.LoadImage("a.b", "", true));
  l.lib.Enable();
  int events = 0;
  l.lib.OnMotionEvent = [&](TImageLib& lib) {
    ++events;
    EXPECT_EQ(lib.Record().event_text, "text");
  };
  l.lib.SetMotionEvent("done", "text");
  l.lib.Update(10);
  l.lib.SetMotion(1, false);
  l.lib.Update(10);
  l.lib.Update(10);
  EXPECT_EQ(events, 1);
}

TEST(ImageLib, DeferredRequestsApplyLater) {
  Layer l;
  l.host.files["a.b"] = Motions({"normal", "late"});
  l.host.sceneSkip = true;
  ASSERT_TRUE(l.lib.LoadImage("a.b", "", true));
  l.lib.SetMotionByName("late", false);
  l.lib.Enable();
  EXPECT_EQ(l.lib.FileName(), "");  // only recorded
  l.host.sceneSkip = false;
  l.lib.ApplyDeferred();
  EXPECT_EQ(l.lib.FileName(), "a.b");
  EXPECT_TRUE(l.lib.Active());
  EXPECT_EQ(l.lib.CurrentMotion(), 1);
}

TEST(ImageLib, SavedRecordRestoresTheLayer) {
  Layer a;
  a.host.files["a.b"] = Clock(true);
  ASSERT_TRUE(a.lib.LoadImage("a.b", "", true));
  a.lib.Enable();
  a.lib.SetMotion(1, false);
  a.lib.SetEasing(3);
  a.lib.MoveTo(10, 20, 30, 0);
  a.lib.MoveTo(110, 20, 30, 1000);
  a.lib.Update(300);
  a.lib.SetSoundVolume(99);
  a.lib.SetValue("value");
  a.lib.SetHitRect(1, 2, 3, 4);
  const ImageLayerRecord saved = a.lib.SavedRecord();
  EXPECT_EQ(saved.layer_times[1], 300);
  EXPECT_EQ(saved.motion, 1);

  Layer b;
  b.host.files = a.host.files;
  b.lib.RestoreRecord(saved);
  EXPECT_TRUE(b.lib.Visible());
  EXPECT_EQ(b.lib.CurrentMotion(), 1);
  EXPECT_EQ(b.lib.Animation().LayerClock(1), 300);
  EXPECT_EQ(b.lib.X(), a.lib.X());
  EXPECT_EQ(b.lib.Animation().SoundVolume, 99);
  b.lib.Update(700);
  a.lib.Update(700);
  EXPECT_EQ(b.lib.X(), 110);
  EXPECT_EQ(b.lib.Animation().LayerClock(1), a.lib.Animation().LayerClock(1));
  EXPECT_EQ(b.lib.Describe(), "xyza(110,20,30,255)file(a.b,)show(1)motion(1,n)");
}

}  // namespace
}  // namespace kel
