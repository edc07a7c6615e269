// A movie through the compositor: each new picture over a copy of what the
// player saw (also a frozen picture), only its rows presented, nothing of
// the compositor's own pictures touched, and its picture back whole after.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/fake_picture_host.h"
#include "graphics/kel_graphic.h"

namespace kel {
namespace {

constexpr int kW = 64, kH = 120;

void Fill(TARGB8888& s, int w, int h, uint32_t base) {
  s.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, base + static_cast<uint32_t>(y * w + x));
}

struct FakeMovie : MoviePicture {
  TARGB8888 picture;
  int left = 8, top = 44;
  bool fills = false;
  uint64_t serial = 1;
  const TARGB8888* Picture() const override { return picture.Empty() ? nullptr : &picture; }
  int Left() const override { return left; }
  int Top() const override { return top; }
  bool FillsScreen() const override { return fills; }
  uint64_t Serial() const override { return serial; }
};

struct Call {
  bool whole;
  std::vector<FrameBand> bands;
  std::vector<uint32_t> pixels;
};

struct Recorder : FramePresenter {
  std::vector<Call> calls;
  void PresentFrame(const TARGB8888& f, std::span<const FrameBand> bands, bool whole) override {
    calls.push_back({whole, {bands.begin(), bands.end()},
                     {f.Pixels(), f.Pixels() + size_t(f.Width()) * f.Height()}});
  }
};

struct Rig {
  test::FakePictureHost host;
  TKelGraphic g{host};
  TARGB8888 a, b;
  FakeMovie movie;
  Recorder out;
  Rig() {
    g.SetScreenSize(kW, kH);
    Fill(a, kW, kH, 0xFF100000u);
    Fill(b, kW, kH, 0xFF200000u);
    Fill(movie.picture, 17, 9, 0xFF800000u);  // an odd width: every column copied
  }
  void Frame(const TARGB8888& p) {
    g.Renderer().QueueDraw(&p, 255, kBmCopy, 0xFFFFFF, 0, 0, p.Bounds(), 0, 0);
    g.RenderFrame(false);
  }
};

uint32_t At(const Call& c, int x, int y) { return c.pixels[static_cast<size_t>(y) * kW + x]; }

TEST(MovieOnTheCompositor, PicturesGoOverWhatThePlayerSawWithoutTouchingIt) {
  Rig r;
  r.Frame(r.a);
  r.g.Freeze();
  r.Frame(r.b);  // the player sees the frozen a
  r.g.Present(r.out, true);
  r.out.calls.clear();

  // The first picture: the whole frame, a with the movie over it.
  r.g.DrawMovie(&r.movie);
  r.g.Present(r.out, false);
  ASSERT_EQ(r.out.calls.size(), 1u);
  EXPECT_TRUE(r.out.calls[0].whole);
  EXPECT_EQ(At(r.out.calls[0], 0, 0), r.a.Pixel(0, 0));
  EXPECT_EQ(At(r.out.calls[0], 8, 44), r.movie.picture.Pixel(0, 0));
  EXPECT_EQ(At(r.out.calls[0], 24, 52), r.movie.picture.Pixel(16, 8));
  EXPECT_EQ(At(r.out.calls[0], 25, 52), r.a.Pixel(25, 52));
  EXPECT_EQ(At(r.out.calls[0], 8, 53), r.a.Pixel(8, 53));

  // The same picture again: nothing to present. A new one: its rows only.
  r.g.DrawMovie(&r.movie);
  r.g.Present(r.out, false);
  EXPECT_EQ(r.out.calls.size(), 1u);
  Fill(r.movie.picture, 17, 9, 0xFF900000u);
  ++r.movie.serial;
  r.g.DrawMovie(&r.movie);
  r.g.Present(r.out, false);
  ASSERT_EQ(r.out.calls.size(), 2u);
  EXPECT_FALSE(r.out.calls[1].whole);
  ASSERT_EQ(r.out.calls[1].bands.size(), 1u);
  EXPECT_EQ(r.out.calls[1].bands[0].top, 44);
  EXPECT_EQ(r.out.calls[1].bands[0].height, 9);
  EXPECT_EQ(At(r.out.calls[1], 8, 44), 0xFF900000u);

  // After the movie the frozen picture is still a, shown whole.
  EXPECT_EQ(r.g.CurrentState(), TKelGraphic::kFrozen);
  r.Frame(r.b);
  r.g.Present(r.out, false);
  ASSERT_EQ(r.out.calls.size(), 3u);
  EXPECT_TRUE(r.out.calls[2].whole);
  EXPECT_EQ(At(r.out.calls[2], 8, 44), r.a.Pixel(8, 44));
  EXPECT_EQ(r.g.OutputSurface().Pixel(8, 44), r.a.Pixel(8, 44));
}

TEST(MovieOnTheCompositor, AMovieThatFillsTheScreenHasBlackAroundIt) {
  Rig r;
  r.Frame(r.a);
  r.movie.fills = true;
  r.movie.left = 0;
  r.movie.top = 30;
  Fill(r.movie.picture, kW, 60, 0xFF800000u);
  r.g.DrawMovie(&r.movie);
  r.g.Present(r.out, false);
  ASSERT_EQ(r.out.calls.size(), 1u);
  EXPECT_EQ(At(r.out.calls[0], 5, 29), 0xFF000000u);
  EXPECT_EQ(At(r.out.calls[0], 5, 90), 0xFF000000u);
  EXPECT_EQ(At(r.out.calls[0], 5, 30), r.movie.picture.Pixel(5, 0));
  // Without a movie picture nothing is drawn over the last frame.
  Rig empty;
  empty.Frame(empty.a);
  empty.g.Present(empty.out, true);
  empty.g.DrawMovie(nullptr);
  empty.g.Present(empty.out, false);
  ASSERT_EQ(empty.out.calls.size(), 2u);
  EXPECT_EQ(At(empty.out.calls[1], 8, 44), empty.a.Pixel(8, 44));
}

}  // namespace
}  // namespace kel
