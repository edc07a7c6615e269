/*
 * Checks what the SDL window really shows by reading its pixels back. A test presents a game
 * frame, whole or by bands of changed rows, may resize the window or upset its renderer, then
 * calls Read and compares S with the frame's own pixels. The game size stays 160 by 120
 * throughout, while the window's size varies, so the expected place of a pixel follows from scale
 * and black borders.
 */
#include <gtest/gtest.h>

#include "fixtures/sdl_test_env.h"
#include "platform/sdl/sdl_platform.h"

namespace kel::platform {
namespace {

struct Frame {
  std::vector<uint32_t> px;
  int w, h;
  // Neighbouring pixels differ, so a picture shifted by one shows up: (1, 0) is FF010305 and (0,
  // 1) is FF070100. The opaque alpha is ORed in last because large rows carry past 24 bits, row
  // 119 giving 03417700.
  Frame(int w_, int h_) : px(static_cast<size_t>(w_ * h_)), w(w_), h(h_) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = 0xFF000000u | ((x * 0x010305u) ^ (y * 0x070100u));
  }
  uint32_t& At(int x, int y) { return px[static_cast<size_t>(y * w + x)]; }
  PixelView view() const { return {px.data(), w, h, w}; }
};

class SdlDisplay : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    p_ = SdlPlatform::Create(&error);
    ASSERT_TRUE(p_) << error;
    ASSERT_TRUE(window().SetMode({160, 120, false}));
  }
  SdlWindow& window() { return p_->window(); }
  // The events returned are dropped; polling is wanted because it lets the window act on a resize
  // or a device reset.
  void Pump() {
    std::vector<InputEvent> ev;
    p_->input().PollEvents(ev);
  }
  void Resize(int w, int h) {
    SDL_SetWindowSize(window().window(), w, h);
    Pump();
  }
  std::vector<uint32_t> screen_;
  int sw_ = 0, sh_ = 0;
  // S looks up the copy made here, with sw_ as its row length, so Read has to follow whatever
  // change a test wants to see.
  void Read() { ASSERT_TRUE(window().ReadScreen(screen_, sw_, sh_)); }
  uint32_t S(int x, int y) const { return screen_[static_cast<size_t>(y * sw_ + x)]; }
  std::unique_ptr<SdlPlatform> p_;
};

TEST_F(SdlDisplay, TheFrameIsShownExactlyAtItsGameSize) {
  Frame f(160, 120);
  EXPECT_EQ(window().Present(f.view(), {}), PresentResult::kShown);
  Read();
  ASSERT_EQ(sw_, 160);
  ASSERT_EQ(sh_, 120);
  for (int y = 0; y < 120; y += 7)
    for (int x = 0; x < 160; x += 5) ASSERT_EQ(S(x, y), f.At(x, y)) << x << "," << y;
}

TEST_F(SdlDisplay, AWholeMultipleIsPixelExactAndLetterboxedCentred) {
  Frame f(160, 120);
  window().Present(f.view(), {});
  Resize(400, 240);  // room for twice the size, with 40 pixels on either side
  Read();
  ASSERT_EQ(sw_, 400);
  // The picture takes columns 40 to 359, so these are the innermost black columns on either side.
  EXPECT_EQ(S(39, 100), 0xFF000000u);
  EXPECT_EQ(S(360, 100), 0xFF000000u);
  for (int y = 0; y < 120; y += 11)
    for (int x = 0; x < 160; x += 13) {
      // Each game pixel fills a two by two block; its top left and bottom right corners are
      // checked. Game column 13 is window columns 66 and 67.
      ASSERT_EQ(S(40 + 2 * x, 2 * y), f.At(x, y));
      ASSERT_EQ(S(41 + 2 * x, 2 * y + 1), f.At(x, y));
    }
  const ViewMapping m = window().Mapping();
  EXPECT_DOUBLE_EQ(m.scale, 2.0);
  // The offset is in game pixels: 40 black columns at scale 2 are 20, negative because the
  // window's left edge lies before game column 0.
  EXPECT_DOUBLE_EQ(m.offsetX, -20.0);
  EXPECT_DOUBLE_EQ(m.offsetY, 0.0);
}

TEST_F(SdlDisplay, BetweenMultiplesTheAspectIsKeptAndFlatColoursStayFlat) {
  Frame f(160, 120);
  for (uint32_t& p : f.px) p = 0xFF3366CC;
  for (int y = 0; y < 120; ++y)
    for (int x = 80; x < 160; ++x) f.At(x, y) = 0xFFCC6633;
  window().Present(f.view(), {});
  Resize(240, 200);  // 1.5 times: 240 × 180, 10 rows of black above and below
  Read();
  // Rows 5 and 194 lie in the black strips, rows 0 to 9 and 190 to 199. The colours meet at window
  // column 120, so columns 10 and 230 are well inside flat colour.
  EXPECT_EQ(S(120, 5), 0xFF000000u);
  EXPECT_EQ(S(120, 194), 0xFF000000u);
  EXPECT_EQ(S(10, 100), 0xFF3366CCu);
  EXPECT_EQ(S(230, 100), 0xFFCC6633u);
  const SDL_Rect r = window().PictureRect();
  EXPECT_EQ(r.w, 240);
  EXPECT_EQ(r.h, 180);
  EXPECT_EQ(r.y, 10);
}

TEST_F(SdlDisplay, BandsShowWhatTheWholeFrameWouldAtEverySize) {
  // A frame presented whole, then a second one through the bands where it
  // differs: the window shows what presenting the second whole shows, every
  // pixel the game pixel under its centre; rows outside the bands are not
  // sent (a change there stays unseen).
  struct Case {
    int w, h;
  } sizes[] = {{160, 120}, {320, 240}, {240, 180}, {400, 250}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Resize(c.w, c.h);
    Frame a(160, 120), b(160, 120);
    for (int y = 40; y < 80; ++y)
      for (int x = 0; x < 160; ++x) b.At(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 977 + y);
    // Only presenting b whole may bring this pixel to the screen; it is what the count of
    // differing pixels below finds.
    b.At(9, 100) = 0xFFFF00FF;  // outside the band
    window().Present(a.view(), {});
    const RowRange band[] = {{40, 80}};
    window().Present(b.view(), band);
    Read();
    const std::vector<uint32_t> banded = screen_;
    const SDL_Rect r = window().PictureRect();
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        // The half takes the centre of the window pixel. At 240 wide, column 0 gives 0.33 and so
        // game column 0, while columns 1 and 2 give 1.0 and 1.67, both game column 1.
        const int gx = static_cast<int>((x + 0.5) * 160 / r.w), gy = static_cast<int>((y + 0.5) * 120 / r.h);
        const uint32_t want = gy >= 40 && gy < 80 ? b.At(gx, gy) : a.At(gx, gy);
        ASSERT_EQ(S(r.x + x, r.y + y), want) << x << "," << y;
      }
    // The same frame presented whole differs only where the band left b out.
    window().Present(b.view(), {});
    Read();
    size_t differ = 0;
    for (size_t i = 0; i < screen_.size(); ++i) differ += screen_[i] != banded[i];
    EXPECT_GT(differ, 0u);
    // One game pixel covers at most the scale rounded down plus one in each direction. At 240 by
    // 180 the bound is 2 * 2 = 4, and the pixel covers two columns and one row.
    EXPECT_LE(differ, static_cast<size_t>((r.w / 160 + 1) * (r.h / 120 + 1)));
  }
}

TEST_F(SdlDisplay, AfterADialogDrewOverThePictureTheNextFrameGoesWhole) {
  Frame f(160, 120);
  window().Present(f.view(), {});
  // A dialog draws the picture, then itself over it, and presents.
  window().DrawPicture();
  SDL_SetRenderDrawColor(window().renderer(), 255, 0, 0, 255);
  SDL_RenderFillRect(window().renderer(), nullptr);
  SDL_RenderPresent(window().renderer());
  // The band names row 0 alone, so the rows below would still be red if only the band were sent.
  const RowRange band[] = {{0, 1}};
  window().Present(f.view(), band);
  Read();
  for (int y = 0; y < 120; y += 9)
    for (int x = 0; x < 160; x += 7) ASSERT_EQ(S(x, y), f.At(x, y)) << x << "," << y;
}

TEST_F(SdlDisplay, ALostDeviceIsRebuiltAndTakesTheWholeFrame) {
  Frame f(160, 120);
  window().Present(f.view(), {});
  f.At(3, 0) = 0xFFFF0000;
  f.At(5, 100) = 0xFF00FF00;  // outside the band presented below
  SDL_Event e{};
  e.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&e);
  // The window has to see the reset before the next present, which then reports the restore and
  // ignores the band.
  Pump();
  const RowRange band[] = {{0, 1}};
  EXPECT_EQ(window().Present(f.view(), band), PresentResult::kRestored);
  Read();
  EXPECT_EQ(S(3, 0), 0xFFFF0000u);
  EXPECT_EQ(S(5, 100), 0xFF00FF00u);
  // Afterwards bands are bands again.
  f.At(7, 50) = 0xFF0000FF;
  EXPECT_EQ(window().Present(f.view(), band), PresentResult::kShown);
  Read();
  EXPECT_NE(S(7, 50), 0xFF0000FFu);
}

TEST_F(SdlDisplay, KeptFramesAreTheGameFrameAsShown) {
  // Switched on before the frame is presented; the copy keeps the game's size and pixels although
  // the window is then doubled.
  window().KeepFrames(true);
  Frame f(160, 120);
  window().Present(f.view(), {});
  Resize(320, 240);
  std::vector<uint32_t> copy;
  int w = 0, h = 0;
  ASSERT_TRUE(window().CopyFrame(copy, w, h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  EXPECT_EQ(copy, f.px);
}

TEST_F(SdlDisplay, FullScreenAndBackAgain) {
  ASSERT_TRUE(window().SetMode({160, 120, true}));
  EXPECT_TRUE(window().FullScreen());
  Frame f(160, 120);
  window().Present(f.view(), {});
  ASSERT_TRUE(window().SetMode({160, 120, false}));
  EXPECT_FALSE(window().FullScreen());
  // Nothing is presented after the switch back, so the pixel compared below shows that the picture
  // outlives the change of mode.
  Read();
  EXPECT_EQ(sw_, 160);
  EXPECT_EQ(S(9, 9), f.At(9, 9));
}

}  // namespace
}  // namespace kel::platform
