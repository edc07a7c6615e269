/*
 * Checks a display that keeps its picture in memory: a test sets a mode, presents a frame with the
 * row ranges that changed, and reads the picture back with CopyFrame. Presenting with no ranges
 * sends the whole frame.
 */
#include <gtest/gtest.h>

#include "platform/headless/headless_display.h"

namespace kel::platform {
namespace {

// The view points into px and is valid only while the Frame lives. Its last value is the row
// length in pixels.
struct Frame {
  std::vector<uint32_t> px;
  int w, h;
  Frame(int w_, int h_, uint32_t c) : px(static_cast<size_t>(w_ * h_), c), w(w_), h(h_) {}
  PixelView view() const { return {px.data(), w, h, w}; }
  void Row(int y, uint32_t c) { std::fill_n(px.begin() + y * w, w, c); }
};

TEST(HeadlessDisplay, KeepsOnlyTheRowsThatWerePresented) {
  HeadlessDisplay d;
  ASSERT_TRUE(d.SetMode({4, 4, false}));
  Frame f(4, 4, 0xFF111111);
  EXPECT_EQ(d.Present(f.view(), {}), PresentResult::kShown);  // first frame: whole
  f.Row(1, 0xFF222222);
  f.Row(3, 0xFF333333);
  // The end row is not included, so {1, 2} is row 1 alone. The row count checked below is 1, not
  // 5: it covers the latest present, not the whole one before it.
  const RowRange band[] = {{1, 2}};
  d.Present(f.view(), band);
  std::vector<uint32_t> shown;
  int w = 0, h = 0;
  ASSERT_TRUE(d.CopyFrame(shown, w, h));
  // Row 3 changed outside the band and is not on the screen: a dumped frame
  // shows exactly what a window would.
  EXPECT_EQ(shown[1 * 4], 0xFF222222u);
  EXPECT_EQ(shown[3 * 4], 0xFF111111u);
  EXPECT_EQ(d.rowsWritten(), 1);
}

TEST(HeadlessDisplay, LostSurfacesTakeTheWholeFrameOrFail) {
  HeadlessDisplay d;
  d.SetMode({2, 3, false});
  Frame f(2, 3, 0xFF000010);
  d.Present(f.view(), {});
  f.Row(0, 0xFF0000AA);
  f.Row(2, 0xFF0000BB);
  // With true the next present finds the surfaces restored and takes every row; with false it
  // reports them lost.
  d.LoseSurfaces(true);
  const RowRange band[] = {{0, 1}};
  EXPECT_EQ(d.Present(f.view(), band), PresentResult::kRestored);
  std::vector<uint32_t> shown;
  int w, h;
  d.CopyFrame(shown, w, h);
  EXPECT_EQ(shown[2 * 2], 0xFF0000BBu);  // outside the band, shown all the same
  d.LoseSurfaces(false);
  EXPECT_EQ(d.Present(f.view(), band), PresentResult::kLost);
}

TEST(HeadlessDisplay, FullScreenThatIsNotOfferedStaysAWindow) {
  HeadlessDisplay d;
  d.SetFullScreenAvailable(false);
  EXPECT_FALSE(d.SetMode({640, 480, true}));
  EXPECT_FALSE(d.FullScreen());
  d.SetFullScreenAvailable(true);
  EXPECT_TRUE(d.SetMode({640, 480, true}));
  EXPECT_TRUE(d.FullScreen());
}

}  // namespace
}  // namespace kel::platform
