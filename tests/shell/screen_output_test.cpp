#include "shell/screen_output.h"

#include <gtest/gtest.h>

#include "fixtures/fake_picture_host.h"
#include "platform/headless/headless_display.h"
#include "script/error_log.h"
#include "shell/error_screen.h"

namespace kel {
namespace {

class Marker : public FrameOverlay {
 public:
  void Draw(uint32_t* pixels, int, int, int stride) override {
    pixels[row * stride + 4] = 0xFFFFFFFF;
  }
  int row = 3;
};

uint32_t Shown(const platform::HeadlessDisplay& d, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(d.CopyFrame(px, w, h));
  return px.at(static_cast<size_t>(y * w + x));
}

// A 64 x 120 headless display showing a compositor's pictures.
struct Output {
  platform::HeadlessDisplay display;
  test::FakePictureHost host;
  TKelGraphic compositor{host};
  ScreenOutput out{display, compositor};
  Output() {
    display.SetMode({64, 120, false});
    out.SetSize(64, 120);
  }
};

TEST(ScreenOutput, ChangedBandsReachTheDisplayAndOverlaysDoNotStay) {
  Output o;
  platform::HeadlessDisplay& display = o.display;
  TKelGraphic& compositor = o.compositor;
  ScreenOutput& out = o.out;
  compositor.RenderFrame(false);
  out.Present(false, nullptr);  // the first frame goes whole
  EXPECT_EQ(out.lastRows(), 120);
  EXPECT_EQ(Shown(display, 0, 0), 0xFF000000u);
  // A fill in the second band, the same every frame: the renderer settles.
  auto frame = [&](uint32_t colour) {
    out.Cells().QueueFillColour(colour, 1, 10.0, {0, 50, 64, 60});
    compositor.RenderFrame(false);
    out.Present(false, nullptr);
  };
  for (int i = 0; i < 5; ++i) frame(0xFF00FF00);
  const int presents = out.presents();
  frame(0xFF00FF00);
  EXPECT_EQ(out.presents(), presents);  // nothing changed, nothing sent
  EXPECT_EQ(Shown(display, 0, 55), 0xFF00FF00u);
  // Its colour changes: only its band is sent.
  frame(0xFFFF0000);
  EXPECT_EQ(out.lastRows(), 40);
  EXPECT_EQ(Shown(display, 0, 55), 0xFFFF0000u);

  // An overlay shows on the display but not in the renderer's frame, and
  // the next frame shows the game again, whole.
  Marker marker;
  out.Present(false, &marker);
  EXPECT_EQ(Shown(display, 4, 3), 0xFFFFFFFFu);
  EXPECT_EQ(out.Screen().Pixel(4, 3), 0xFF000000u);
  frame(0xFFFF0000);
  EXPECT_EQ(Shown(display, 4, 3), 0xFF000000u);
}

TEST(ScreenOutput, AnOverlayDrawnAgainSendsOnlyTheRowsThatChanged) {
  // The error screen draws its overlay every tick: the same picture is not
  // presented again, a change goes as its rows, and a forced present whole.
  Output o;
  platform::HeadlessDisplay& display = o.display;
  ScreenOutput& out = o.out;
  Marker marker;
  out.Present(false, &marker);
  EXPECT_EQ(out.lastRows(), 120);
  const int presents = out.presents();
  out.Present(false, &marker);
  EXPECT_EQ(out.presents(), presents);
  marker.row = 70;
  out.Present(false, &marker);
  EXPECT_EQ(out.presents(), presents + 1);
  EXPECT_EQ(out.lastRows(), 2);  // row 3 cleared, row 70 drawn
  EXPECT_EQ(display.rowsWritten(), 2);
  EXPECT_EQ(Shown(display, 4, 3), 0xFF000000u);
  EXPECT_EQ(Shown(display, 4, 70), 0xFFFFFFFFu);
  out.Present(true, &marker);
  EXPECT_EQ(out.lastRows(), 120);
}

TEST(ScreenOutput, TheDisplayShowsThePictureThePlayerSees) {
  // While frozen the display keeps the frozen picture, whatever is composed;
  // the bare screen of the system screens goes whole, and so does the
  // compositor's picture after it.
  Output o;
  platform::HeadlessDisplay& display = o.display;
  TKelGraphic& compositor = o.compositor;
  ScreenOutput& out = o.out;
  auto frame = [&](uint32_t colour) {
    out.Cells().QueueFillColour(colour, 1, 10.0, {0, 0, 64, 120});
    compositor.RenderFrame(false);
    out.Present(false, nullptr);
  };
  frame(0xFF0000FF);
  compositor.Freeze();
  frame(0xFF00FF00);
  EXPECT_EQ(Shown(display, 5, 5), 0xFF0000FFu);
  const int presents = out.presents();
  frame(0xFF00FF00);
  EXPECT_EQ(out.presents(), presents);  // the frozen picture is already shown
  out.PresentTarget(false);
  EXPECT_EQ(Shown(display, 5, 5), 0xFF00FF00u);
  EXPECT_EQ(out.lastRows(), 120);
  frame(0xFF00FF00);
  EXPECT_EQ(Shown(display, 5, 5), 0xFF0000FFu);
  EXPECT_EQ(out.lastRows(), 120);
}

TEST(ErrorScreen, TheTitleAndTheLoggedLinesInLightYellowOnBlack) {
  ErrorLog log;
  for (int i = 0; i < 40; ++i) log.WriteLine("[ERROR]:line " + std::to_string(i));
  std::vector<uint32_t> px(640 * 640, 0xFF336699);
  ErrorScreen screen(log);
  screen.Draw(px.data(), 640, 640, 640);
  auto lit = [&](int top, int bottom) {
    int yellow = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 20; x < 300; ++x)
        if (px[static_cast<size_t>(y * 640 + x)] == 0xFFFFFF80u) ++yellow;
    return yellow;
  };
  EXPECT_GT(lit(100, 112), 20);                                       // the title
  EXPECT_GT(lit(150, 162), 20);                                       // the first line
  EXPECT_GT(lit(150 + 12 * 30, 162 + 12 * 30), 20);                   // the 31st
  EXPECT_EQ(lit(150 + 12 * 31, 162 + 12 * 31), 0);                    // no more
  EXPECT_EQ(px[static_cast<size_t>(101 * 640 + 20)] & 0xFFFFFF, 0u);  // on black
  EXPECT_EQ(px[static_cast<size_t>(50 * 640 + 20)], 0xFF336699u);     // the frame elsewhere
}

}  // namespace
}  // namespace kel
