// TCamera: the eased position at half time on every curve, the shake's draws
// from the random table, moves that start where the camera is, and the saved
// block. TImageScrollBar: the thumb's place, drags and clicks on the track,
// and its events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>

#include "fixtures/fake_picture_host.h"
#include "fixtures/hex_bytes.h"
#include "graphics/camera.h"
#include "graphics/cell_draw.h"
#include "graphics/scroll_bar.h"

namespace kel {
namespace {

int32_t K(int32_t x) { return static_cast<int32_t>(std::lround(std::pow(x, 2.4) / 16384)); }

struct Shakes {
  std::deque<int32_t> values;
  std::vector<int32_t> asked;
  TCamera::Random Draw() {
    return [this](int32_t n) {
      asked.push_back(n);
      const int32_t v = values.empty() ? 0 : values.front();
      if (!values.empty()) values.pop_front();
      return v;
    };
  }
};

TEST(Camera, TheEasedPositionAtHalfTimeOnEveryCurve) {
  // From (0, 0) to (1000, -600) over 1000 ms; after 500 ms c = 512.
  struct Case {
    int curve;
    int32_t x, y;
  };
  const int32_t k3 = K(512), k4 = K(512);
  const Case cases[] = {
      {0, 0, 0},  // jumps at the end
      {1, 500, -300},
      {3, static_cast<int32_t>(1000LL * (1024 - k3) / 1024),
       static_cast<int32_t>(-600LL * (1024 - k3) / 1024)},
      {4, static_cast<int32_t>(1000LL * k4 / 1024), static_cast<int32_t>(-600LL * k4 / 1024)},
      // Curve 3 plus (1024 - c) * r div 1024 with r the draws for x and y.
      {6, static_cast<int32_t>(1000LL * (1024 - k3) / 1024) + 512 * 17 / 1024,
       static_cast<int32_t>(-600LL * (1024 - k3) / 1024) + 512 * -9 / 1024},
      {2, 500, -300},  // other numbers move linearly
  };
  for (const Case& c : cases) {
    Shakes shakes;
    shakes.values = {17, -9};
    TCamera cam(shakes.Draw());
    cam.SetCurve(c.curve);
    cam.MoveCamera(1000, -600, 1000);
    cam.AdvanceCamera(500);
    EXPECT_EQ(cam.X(), c.x) << "curve " << c.curve;
    EXPECT_EQ(cam.Y(), c.y) << "curve " << c.curve;
    EXPECT_EQ(cam.OffsetX(), -c.x);
    EXPECT_EQ(cam.OffsetY(), -c.y);
    EXPECT_EQ(shakes.asked.size(), c.curve == 6 ? 2u : 0u);
    if (c.curve == 6) {
      EXPECT_EQ(shakes.asked[0], -40);
    }
    cam.AdvanceCamera(500);
    EXPECT_EQ(cam.X(), 1000) << "curve " << c.curve;
    EXPECT_EQ(cam.Y(), -600) << "curve " << c.curve;
  }
}

TEST(Camera, AShakeInPlaceSettlesOnItsPoint) {
  Shakes shakes;
  shakes.values = {20, -20, 10, 10};
  TCamera cam(shakes.Draw());
  cam.SetCurve(TCamera::kShake);
  cam.MoveCamera(0, 0, 400);
  cam.AdvanceCamera(100);  // c = 256: 768 * r div 1024
  EXPECT_EQ(cam.X(), 15);
  EXPECT_EQ(cam.Y(), -15);
  cam.AdvanceCamera(300);
  EXPECT_EQ(cam.X(), 0);
  EXPECT_EQ(cam.Y(), 0);
}

TEST(Camera, ASecondMoveStartsWhereTheCameraIs) {
  TCamera cam(nullptr);
  cam.SetCurve(1);
  cam.MoveCamera(100, 0, 1000);
  cam.AdvanceCamera(500);
  EXPECT_EQ(cam.X(), 50);
  cam.MoveCamera(0, 0, 100);
  cam.AdvanceCamera(50);
  EXPECT_EQ(cam.X(), 25);
  // A move of 0 ms (and a reset) jumps.
  cam.MoveCamera(-7, 9, 0);
  cam.AdvanceCamera(1);
  EXPECT_EQ(cam.X(), -7);
  EXPECT_EQ(cam.Y(), 9);
  cam.ResetCamera();
  cam.AdvanceCamera(1);
  EXPECT_EQ(cam.X(), 0);
  EXPECT_EQ(cam.Record().curve, 0);
}

TEST(Camera, TheSavedBlockAndDamagedOnes) {
  TCamera cam(nullptr);
  cam.SetCurve(4);
  cam.MoveCamera(300, -2, 800);
  cam.AdvanceCamera(200);
  MemoryStream out;
  RecordWriter w(out);
  cam.SaveState(w);
  // c = 256 on curve 4: k = round(256^2.4 / 16384) = 37, x = 300 * 37 div 1024.
  EXPECT_EQ(std::string(out.View()),
            test::HexBytes("0a000000 00000000"  // x, y
                           "00000000 00000000"  // start
                           "2c010000 feffffff"  // target (300, -2)
                           "c8000000 20030000"  // elapsed 200, duration 800
                           "04"));
  EXPECT_EQ(out.Size(), CameraRecord::kBytes);

  // Loaded values out of any range never index the curve tables.
  std::vector<uint8_t> bytes = out.Buffer();
  const int32_t elapsed = -5000, duration = 3;
  std::memcpy(bytes.data() + 24, &elapsed, 4);
  std::memcpy(bytes.data() + 28, &duration, 4);
  bytes[32] = 3;
  MemoryStream in(bytes);
  RecordReader r(in);
  TCamera loaded(nullptr);
  ASSERT_TRUE(loaded.LoadState(r));
  loaded.AdvanceCamera(1);
  EXPECT_EQ(loaded.X(), 0);  // progress below 0 counts as the start
  MemoryStream cut(std::vector<uint8_t>(32, 0));
  RecordReader rc(cut);
  EXPECT_FALSE(loaded.LoadState(rc));
}

struct Bar {
  test::FakePictureHost host;
  TARGB8888CellDraw cells;
  TImageScrollBar bar{cells, host};
  int events = 0;

  Bar(bool vertical = false) {
    bar.SetBarPosition(100, 50, 5);
    bar.SetVerticalBar(vertical ? 1 : 0);
    bar.SetTrackSize(vertical ? 20 : 200, vertical ? 200 : 20);
    bar.SetThumbSize(10, 10);
    bar.OnScrollChange = [this](TImageScrollBar&) { ++events; };
  }
};

TEST(ScrollBar, TheThumbLiesAlongTheTrackAtItsPosition) {
  struct Case {
    bool vertical;
    int32_t maximum, position;
    int32_t ax, ay;
  };
  const Case cases[] = {
      {false, 100, 0, 0, 10},     {false, 100, 50, 100, 10}, {false, 100, 100, 200, 10},
      {false, 3, 1, 66, 10},      {true, 100, 25, 10, 50},   {true, 7, 7, 10, 200},
      {false, 0, 0, 0, 10},       // a maximum of 0: the thumb at the start
      {true, -5, 0, 10, 0},       // and of less than 0
  };
  for (const Case& c : cases) {
    Bar b(c.vertical);
    b.bar.SetMaximum(c.maximum);
    b.bar.SetScrollPosition(c.position);
    int32_t ax = 0, ay = 0;
    b.bar.ThumbAnchor(ax, ay);
    EXPECT_EQ(ax, c.ax) << c.vertical << " " << c.maximum << " " << c.position;
    EXPECT_EQ(ay, c.ay) << c.vertical << " " << c.maximum << " " << c.position;
    b.bar.DrawBar(0, 0);
    EXPECT_EQ(b.bar.Thumb().X(), c.ax + 100);
    EXPECT_EQ(b.bar.Thumb().Y(), c.ay + 50);
    EXPECT_EQ(b.bar.Thumb().Z(), 15);
  }
  Bar b;
  b.bar.SetScrollPosition(500);
  EXPECT_EQ(b.bar.Position(), 100);
  b.bar.SetScrollPosition(-3);
  EXPECT_EQ(b.bar.Position(), 0);
  EXPECT_EQ(b.events, 0);  // setting the position raises nothing
}

TEST(ScrollBar, DragsAndClicksOnTheTrack) {
  struct Case {
    bool vertical;
    int32_t maximum;
    int32_t x, y;
    int32_t position;  // -1: unchanged (0)
  };
  const Case cases[] = {
      {false, 100, 200, 60, 50},   // the middle
      {false, 100, 100, 60, -1},   // exactly on the left edge: nothing
      {false, 100, 299, 60, 100},  // near the far end
      {false, 100, 300, 60, -1},   // on the right edge
      {false, 100, 150, 50, -1},   // on the top edge
      {false, 7, 115, 60, 1},      // 15 * 7 / 200 = 0.525 rounds to 1
      {true, 100, 110, 100, 25},
      {false, 0, 250, 60, -1},     // a maximum of 0 stays at 0
      {false, -4, 250, 60, -1},
  };
  for (const Case& c : cases) {
    Bar b(c.vertical);
    b.bar.SetMaximum(c.maximum);
    b.bar.BarClick(false, c.x, c.y);
    EXPECT_EQ(b.bar.Position(), c.position < 0 ? 0 : c.position) << c.x << "," << c.y;
    EXPECT_EQ(b.events, c.position < 0 ? 0 : 1) << c.x << "," << c.y;
  }
  Bar b;
  b.bar.BarClick(true, 200, 60);  // suppressed
  EXPECT_EQ(b.events, 0);
  b.bar.BarMouseMove(0, 200, 60);  // no drag bit
  EXPECT_EQ(b.events, 0);
  b.bar.BarMouseMove(TImageScrollBar::kLeftDrag, 200, 60);
  EXPECT_EQ(b.bar.Position(), 50);
  b.bar.BarMouseMove(TImageScrollBar::kLeftDrag, 200, 65);  // the same position: no event
  EXPECT_EQ(b.events, 1);
}

}  // namespace
}  // namespace kel
