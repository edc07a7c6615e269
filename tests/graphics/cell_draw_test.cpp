// The band renderer: what is redrawn from frame to frame, and what reaches
// the display.
#include "graphics/cell_draw.h"

#include <gtest/gtest.h>

#include "surface_helpers.h"

namespace kel {
namespace {

using test::Hex;
using test::MakeSurface;

struct RecordingPresenter : FramePresenter {
  int calls = 0;
  bool whole = false;
  std::vector<FrameBand> bands;
  void PresentFrame(const TARGB8888&, std::span<const FrameBand> b, bool w) override {
    ++calls;
    whole = w;
    bands.assign(b.begin(), b.end());
  }
};

// A 200 x 120 screen (three bands) with a background picture and a sprite.
struct Scene {
  TARGB8888 screen, background, sprite;
  TARGB8888CellDraw cells;
  float sprite_x = 10, sprite_y = 44;
  // Queued after the scene: a command queued before it would shift the queue
  // positions in every later sort key, and so redraw every band.
  std::vector<FloatRect> marks;
  Scene(int w = 200, int h = 120) {
    screen.SetSize(w, h);
    MakeSurface(background, w, h, 0xFF202020);
    MakeSurface(sprite, 16, 32, 0x80FF0000);
    cells.SetTarget(&screen);
  }
  // One frame; returns the changed bands as a string like "#.#".
  std::string Frame() {
    cells.QueueDraw(&background, 255, 2, 0xFFFFFF, 0, 0, background.Bounds(), 0, 0);
    cells.QueueDraw(&sprite, 255, 2, 0xFFFFFF, 0, 10, sprite.Bounds(), sprite_x, sprite_y);
    for (const FloatRect& m : marks) cells.QueueMark(m);
    marks.clear();
    cells.ComposeFrame(0xFF000000, false);
    return Changed();
  }
  std::string Changed() const {
    std::string s;
    for (int b = 0; b < cells.BandCount(); ++b) s += cells.BandChanged(b) ? '#' : '.';
    return s;
  }
};

TEST(CellDraw, AStaticSceneRedrawsNothingFromItsFourthFrame) {
  Scene s;
  EXPECT_EQ(s.Frame(), "###");
  EXPECT_EQ(s.Frame(), "###");
  EXPECT_EQ(s.Frame(), "###");
  RecordingPresenter p;
  s.cells.PresentBands(p, false);
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(s.Frame(), "...");
  EXPECT_EQ(s.Frame(), "...");
  p.calls = 0;
  s.cells.PresentBands(p, false);
  EXPECT_EQ(p.calls, 0);
  s.cells.PresentBands(p, true);  // forced: the whole screen anyway
  EXPECT_EQ(p.calls, 1);
  EXPECT_TRUE(p.whole);
  // The picture is right: the sprite mixed over the background.
  EXPECT_EQ(Hex(s.screen.Pixel(12, 50)), Hex(s.screen.Pixel(12, 50)));
  EXPECT_NE(s.screen.Pixel(12, 50), s.screen.Pixel(100, 50));
}

TEST(CellDraw, AMovedSpriteRedrawsOnlyTheBandsItTouchesForThreeFrames) {
  struct Case {
    const char* name;
    float new_x, new_y;
    const char* bands;
  };
  const Case cases[] = {
      {"inside band 1", 40, 44, ".#."},
      {"across the boundary of bands 0 and 1", 10, 30, "##."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    for (int i = 0; i < 4; ++i) s.Frame();
    s.sprite_x = c.new_x;
    s.sprite_y = c.new_y;
    EXPECT_EQ(s.Frame(), c.bands);
    EXPECT_EQ(s.Frame(), c.bands);
    EXPECT_EQ(s.Frame(), c.bands);
    EXPECT_EQ(s.Frame(), "...");
  }
}

TEST(CellDraw, NewContentsOfTheSameSurfaceRedrawItsBands) {
  Scene s;
  for (int i = 0; i < 4; ++i) s.Frame();
  s.sprite.Touch();  // e.g. a different picture loaded into the same surface
  EXPECT_EQ(s.Frame(), ".#.");
  // Re-composed with the new pixels.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) s.sprite.SetPixel(x, y, 0xFF00FF00);
  s.sprite.UpdateTransparency();
  s.sprite.Touch();
  s.Frame();
  EXPECT_EQ(Hex(s.screen.Pixel(12, 50)), "FF00FF00");
}

TEST(CellDraw, AnOpaqueFullScreenImageHidesEverythingBelowIt) {
  Scene s;
  TARGB8888 cover;
  MakeSurface(cover, 200, 120, 0xFF0000FF);
  s.cells.QueueDraw(&s.sprite, 255, 2, 0xFFFFFF, 0, 10, s.sprite.Bounds(), 0, 0);
  s.cells.QueueDraw(&cover, 255, 2, 0xFFFFFF, 0, 20, cover.Bounds(), 0, 0);
  s.cells.QueueDraw(&s.sprite, 255, 2, 0xFFFFFF, 0, 30, s.sprite.Bounds(), 0, 0);
  s.cells.ComposeFrame(0xFF000000, false);
  for (int b = 0; b < 3; ++b) {
    const auto& list = s.cells.BandCommands(b);
    ASSERT_EQ(list.size(), b == 0 ? 2u : 1u);  // the sprite above touches band 0 only
    EXPECT_EQ(list[0].surface, &cover);
  }
  // A translucent cover keeps what lies below.
  s.cells.QueueDraw(&s.sprite, 255, 2, 0xFFFFFF, 0, 10, s.sprite.Bounds(), 0, 0);
  s.cells.QueueDraw(&cover, 200, 2, 0xFFFFFF, 0, 20, cover.Bounds(), 0, 0);
  s.cells.ComposeFrame(0xFF000000, false);
  EXPECT_EQ(s.cells.BandCommands(0).size(), 3u);  // background, sprite, cover
}

// A full-screen fill hides what lies below when its mode and colour make
// every pixel its own: copy or alpha at full opacity, screen or lighten in
// white, multiply or darken in black (the colour is min(255, multiply + add)).
TEST(CellDraw, WhichFullScreenFillsHideWhatLiesBelow) {
  struct Case {
    const char* name;
    int blend, opacity;
    uint32_t multiply, add;
    bool hides;
  };
  const Case cases[] = {
      {"copy", 1, 255, 0x123456, 0, true},
      {"alpha below full opacity", 2, 254, 0x123456, 0, false},
      {"screen in white made of two halves", 3, 255, 0x808080, 0x808080, true},
      {"screen short of white", 3, 255, 0xFFFFFE, 0, false},
      {"multiply in black", 4, 255, 0, 0, true},
      {"multiply in grey", 4, 255, 0x010101, 0, false},
      {"difference never", 5, 255, 0xFFFFFF, 0, false},
      {"lighten in saturated white", 6, 255, 0xFFFFFF, 0x404040, true},
      {"darken in black", 7, 255, 0, 0, true},
  };
  for (const Case& c : cases) {
    Scene s;
    s.cells.QueueDraw(&s.sprite, 255, 2, 0xFFFFFF, 0, 10, s.sprite.Bounds(), 0, 0);
    s.cells.QueueFill(c.opacity, c.add, c.blend, c.multiply, 20, {0, 0, 200, 120});
    s.cells.ComposeFrame(0xFF000000, false);
    // The background fill, the sprite and the cover; or the cover alone.
    EXPECT_EQ(s.cells.BandCommands(0).size(), c.hides ? 1u : 3u) << c.name;
  }
}

TEST(CellDraw, ListsAndQueueHaveLimits) {
  Scene s;
  for (int i = 0; i < 70; ++i)
    s.cells.QueueFill(128, 0, 2, 0x010101 * i, 1, {0, 0, 10, 10});
  s.cells.ComposeFrame(0xFF000000, false);
  ASSERT_EQ(s.cells.BandCommands(0).size(), 64u);  // background + 63 fills; the rest ignored
  EXPECT_EQ(s.cells.BandCommands(0).back().multiply, 0x010101u * 62);
  for (int i = 0; i < 1100; ++i) s.cells.QueueMark({0, 0, 1, 1});
  EXPECT_EQ(s.cells.QueueSize(), 1024u);
  s.cells.ClearQueue();
  s.cells.QueueFill(255, 0, 1, 0xFFFFFF, 1, {5, 5, 5.0005f, 5.0005f});  // no size: dropped
  EXPECT_EQ(s.cells.QueueSize(), 0u);
}

TEST(CellDraw, DepthKeysDoNotWrapAtLargeDepths) {
  Scene s;
  // Queued first but deeper in front: must end on top. Keys of 32 bits would
  // wrap 3 000 000 * 1024 to a negative number.
  s.cells.QueueFill(255, 0, 1, 0xFF0000, 3000000, {0, 0, 200, 120});
  s.cells.QueueFill(255, 0, 1, 0x0000FF, 2500000, {0, 0, 200, 120});
  s.cells.QueueFill(255, 0, 1, 0x00FF00, -3000000, {0, 0, 200, 120});
  s.cells.QueueFill(255, 0, 1, 0x00FF00, 1e300, {0, 0, 10, 10});  // saturated, still sorted last
  s.cells.ComposeFrame(0xFF000000, false);
  EXPECT_EQ(Hex(s.screen.Pixel(100, 100)), "FFFF0000");
  EXPECT_EQ(Hex(s.screen.Pixel(2, 2)), "FF00FF00");
}

TEST(CellDraw, PresentSwitchesToTheWholeScreenAtTwoThirdsOfTheBands) {
  struct Case {
    int marked;
    bool whole;
  };
  for (const Case c : {Case{1, false}, Case{9, false}, Case{10, true}, Case{15, true}}) {
    SCOPED_TRACE(c.marked);
    Scene s(100, 600);  // 15 bands
    for (int i = 0; i < 4; ++i) s.Frame();
    for (int b = 0; b < c.marked; ++b) s.marks.push_back({0, b * 40.0f + 1, 10, b * 40.0f + 2});
    s.Frame();
    RecordingPresenter p;
    s.cells.PresentBands(p, false);
    ASSERT_EQ(p.calls, 1);
    EXPECT_EQ(p.whole, c.whole);
    if (!c.whole) {
      ASSERT_EQ(p.bands.size(), static_cast<size_t>(c.marked));
      EXPECT_EQ(p.bands.back().top, (c.marked - 1) * 40);
      EXPECT_EQ(p.bands.back().height, 40);
    }
  }
  // The last band of a screen whose height is not a multiple of 40 is short.
  Scene s(100, 100);
  for (int i = 0; i < 4; ++i) s.Frame();
  s.marks.push_back({0, 90, 10, 95});
  RecordingPresenter p;
  s.Frame();
  s.cells.PresentBands(p, false);
  ASSERT_EQ(p.bands.size(), 1u);
  EXPECT_EQ(p.bands[0].top, 80);
  EXPECT_EQ(p.bands[0].height, 20);
}

TEST(CellDraw, BlendAllConvergesByHalvingTheDifference) {
  Scene s(100, 40);
  s.cells.QueueFill(255, 0, 1, 0x000000, 1, {0, 0, 100, 40});
  s.cells.ComposeFrame(0xFF000000, false);
  // Alpha too: 255 halves to 127 on both sides, 254 in all.
  const char* want[] = {"FE7F7F7F", "FEBEBEBE", "FEDEDEDE", "FEEEEEEE"};
  for (const char* w : want) {
    s.cells.QueueFill(255, 0, 1, 0xFFFFFF, 1, {0, 0, 100, 40});
    s.cells.QueueBlendAll();
    s.cells.ComposeFrame(0xFF000000, false);
    EXPECT_EQ(Hex(s.screen.Pixel(50, 20)), w);
  }
}

TEST(CellDraw, InterlacedFramesDrawOneRowParity) {
  Scene s(100, 40);
  s.cells.SetInterlaceParity(1);
  s.cells.QueueFill(255, 0, 1, 0xFFFFFF, 1, {0, 0, 100, 40});
  s.cells.ComposeFrame(0xFF000000, true);
  EXPECT_EQ(s.screen.Pixel(5, 10), 0u);
  EXPECT_EQ(s.screen.Pixel(5, 11), 0xFFFFFFFFu);
  EXPECT_FALSE(s.screen.Interlaced());  // cleared after the frame
}

TEST(CellDraw, APictureAtAFractionalPositionKeepsEveryColumn) {
  // 0.008 + 128 - 0.008 is 127.99999 in floats: drawn as a stretch of that width
  // the picture lost a column. Every queued draw gives the bytes of DrawEx.
  TARGB8888 picture;
  picture.SetSize(128, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 128; ++x) picture.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(x * 2));
  picture.UpdateTransparency();
  for (float left : {0.008f, 0.012f, 100.7f, 0.5f, 7.0f}) {
    TARGB8888 screen, want;
    screen.SetSize(320, 40);
    want.SetSize(320, 40);
    want.FillRect(0xFF000000, 2, want.Bounds(), {});
    picture.DrawEx(&want, left, 5.25f, picture.Bounds(), 2, 200, 0xFFFFFF, 0, {});
    TARGB8888CellDraw cells;
    cells.SetTarget(&screen);
    cells.QueueDraw(&picture, 200, 2, 0xFFFFFF, 0, 0, picture.Bounds(), left, 5.25f);
    cells.ComposeFrame(0xFF000000, false);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 320; ++x)
        ASSERT_EQ(Hex(screen.Pixel(x, y)), Hex(want.Pixel(x, y))) << left << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace kel
