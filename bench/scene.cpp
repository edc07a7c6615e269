// Whole frames through the compositor, each against a memory-traffic anchor
// measured in the same run:
//   BM_SceneCrossFadeFrame1024x768  one frame of a cross-fade between two
//       full-screen pictures: the objects' commands queued, the frame composed
//       (its bands unchanged), the fade's level one step on, the work picture
//       made and presented; against the two-reads-one-write kernel over the
//       same frame (the least a fade can cost).
//   BM_SceneCrossFadeFrame800x600   the same at the benchmark game's size.
// vs_anchor is our rate divided by the anchor's (above 1: faster).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_kernels.h"
#include "bench_timing.h"
#include "fixtures/fake_picture_host.h"
#include "graphics/kel_graphic.h"

namespace kel {
namespace {

void Randomize(TARGB8888& s, int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (auto& p : px) p = static_cast<uint32_t>(rng()) | 0xFF000000u;
  s.AssignPixels(w, h, std::move(px));
  s.UpdateTransparency();
}

struct NoDisplay : FramePresenter {
  int64_t rows = 0;
  void PresentFrame(const TARGB8888& frame, std::span<const FrameBand>, bool) override {
    rows += frame.Height();
    benchmark::DoNotOptimize(rows);
  }
};

void CrossFadeFrame(benchmark::State& state, int w, int h) {
  test::FakePictureHost host;
  TKelGraphic g(host);
  g.SetScreenSize(w, h);
  TARGB8888 a, b;
  Randomize(a, w, h, 1);
  Randomize(b, w, h, 2);
  NoDisplay display;
  auto queue = [&g](const TARGB8888& p) {
    g.Renderer().QueueDraw(&p, 255, kBmAlpha, 0xFFFFFF, 0, 0, p.Bounds(), 0, 0);
  };
  queue(a);
  g.RenderFrame(false);
  g.Freeze();
  // A fade of 1000 ms at 4 ms a frame: its level moves every frame. When it
  // ends it starts again (the frozen picture stays).
  auto frame = [&] {
    if (g.CurrentState() != TKelGraphic::kFadeIn) g.CrossFadeIn(1000);
    g.Advance(4);
    queue(b);
    g.RenderFrame(false);
    g.Present(display, false);
  };
  for (int i = 0; i < 8; ++i) frame();  // past the picture's first three frames
  for (auto _ : state) frame();
  TARGB8888 d;
  d.SetSize(w, h);
  const double anchor = bench::CpuSecondsPerCall([&] {
    bench::TwoReadsOneWrite(d.Pixels(), a.Pixels(), b.Pixels(), static_cast<size_t>(w) * h);
  });
  bench::SetVsAnchor(state, anchor);
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 4);
}

void BM_SceneCrossFadeFrame1024x768(benchmark::State& s) { CrossFadeFrame(s, 1024, 768); }
void BM_SceneCrossFadeFrame800x600(benchmark::State& s) { CrossFadeFrame(s, 800, 600); }

BENCHMARK(BM_SceneCrossFadeFrame1024x768);
BENCHMARK(BM_SceneCrossFadeFrame800x600);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();
