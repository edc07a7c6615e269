// Pixel kernels against their anchors, measured in the same run:
//   BM_Blend...      mode 2 alpha blend of a full surface vs pixman's OVER
//   BM_Copy...       mode 1 on an opaque picture vs memcpy of the same bytes
//   BM_CopyRows640on800  mode 1 of a picture narrower than the surface (row by
//                    row, no single-memmove shortcut) vs memcpy of the same rows
//   BM_CrossFade..., BM_RuleFade...  vs a two-reads-one-write memory kernel
//   BM_Recompose...  a full recomposition of a reference scene (background, two
//                    sprites, a message window) vs memcpy of one frame
// vs_anchor is our throughput divided by the anchor's (above 1: we are faster).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "bench_kernels.h"
#include "bench_timing.h"
#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

// vs_anchor from the best round of each, the rounds of ours and of the anchor
// taking turns, so that a machine busy with other work slows both alike.
void Report(benchmark::State& state, const std::function<void()>& ours,
            const std::function<void()>& anchor, int64_t bytes) {
  for (auto _ : state) ours();
  state.SetBytesProcessed(state.iterations() * bytes);
  double a = 1e30, o = 1e30;
  for (int round = 0; round < 8; ++round) {
    a = std::min(a, bench::SecondsPerCall(anchor, 0.02));
    o = std::min(o, bench::SecondsPerCall(ours, 0.02));
  }
  state.counters["vs_anchor"] = a / o;
  state.counters["kernels"] = static_cast<double>(CurrentKernelLevel());
}

void Randomize(TARGB8888& s, int w, int h, bool opaque, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (auto& p : px) {
    p = static_cast<uint32_t>(rng());
    if (opaque)
      p |= 0xFF000000u;
    else
      p = (p & 0x00FFFFFF) | (1 + (p >> 24) % 254) << 24;  // every alpha between 1 and 254
  }
  s.AssignPixels(w, h, std::move(px));
}

pixman_image_t* Wrap(TARGB8888& s) {
  return pixman_image_create_bits(PIXMAN_a8r8g8b8, s.Width(), s.Height(), s.Pixels(),
                                  s.Width() * 4);
}

void BlendBench(benchmark::State& state, int w, int h) {
  TARGB8888 src, dst;
  Randomize(src, w, h, false, 1);
  Randomize(dst, w, h, true, 2);
  pixman_image_t* ps = Wrap(src);
  pixman_image_t* pd = Wrap(dst);
  Report(
      state,
      [&] { src.DrawEx(&dst, 0, 0, src.Bounds(), kBmAlpha, 255, 0xFFFFFF, 0, {0, h}); },
      [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, w, h); },
      int64_t{w} * h * 4);
  pixman_image_unref(ps);
  pixman_image_unref(pd);
}

void CopyBench(benchmark::State& state, int w, int h) {
  TARGB8888 src, dst;
  Randomize(src, w, h, true, 3);
  Randomize(dst, w, h, true, 4);
  Report(
      state, [&] { src.DrawEx(&dst, 0, 0, src.Bounds(), kBmCopy, 255, 0xFFFFFF, 0, {0, h}); },
      [&] {
        std::memcpy(dst.Pixels(), src.Pixels(), static_cast<size_t>(w) * h * 4);
        benchmark::ClobberMemory();
      },
      int64_t{w} * h * 4);
}

// A 640-wide opaque picture copied onto an 800-wide surface: each row is its
// own copy, against memcpy of the same rows between the same buffers.
void BM_CopyRows640on800(benchmark::State& state) {
  const int w = 640, h = 600, sw = 800;
  TARGB8888 src, dst;
  Randomize(src, w, h, true, 12);
  Randomize(dst, sw, h, true, 13);
  const int x0 = 80;
  Report(
      state, [&] { src.DrawEx(&dst, x0, 0, src.Bounds(), kBmCopy, 255, 0xFFFFFF, 0, {0, h}); },
      [&] {
        for (int y = 0; y < h; ++y)
          std::memcpy(dst.Pixels() + static_cast<size_t>(y) * sw + x0,
                      src.Pixels() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
        benchmark::ClobberMemory();
      },
      int64_t{w} * h * 4);
}

void FadeBench(benchmark::State& state, bool rule) {
  const int w = 1024, h = 768;
  TARGB8888 a, b, d;
  Randomize(a, w, h, false, 5);
  Randomize(b, w, h, true, 6);
  Randomize(d, w, h, true, 7);
  Report(
      state,
      [&] {
        if (rule)
          a.RuleFade(&d, &b, 0, 0, a.Bounds(), 128);
        else
          a.CrossFade(&d, &b, 0, 0, a.Bounds(), 100);
      },
      [&] {
        bench::TwoReadsOneWrite(d.Pixels(), a.Pixels(), b.Pixels(), static_cast<size_t>(w) * h);
      },
      int64_t{w} * h * 4);
}

void BM_Blend800x600(benchmark::State& s) { BlendBench(s, 800, 600); }
void BM_Blend1024x768(benchmark::State& s) { BlendBench(s, 1024, 768); }
void BM_Copy800x600(benchmark::State& s) { CopyBench(s, 800, 600); }
void BM_Copy1024x768(benchmark::State& s) { CopyBench(s, 1024, 768); }
void BM_CrossFade1024x768(benchmark::State& s) { FadeBench(s, false); }
void BM_RuleFade1024x768(benchmark::State& s) { FadeBench(s, true); }

// The reference scene: a background, two translucent sprites and a message
// window (a translucent fill and its frame picture), queued as the objects
// queue them each frame.
struct ReferenceScene {
  TARGB8888 background, sprite1, sprite2, frame;
  explicit ReferenceScene(uint32_t seed) {
    Randomize(background, 1024, 768, true, seed);
    Randomize(sprite1, 320, 600, false, seed + 1);
    Randomize(sprite2, 320, 600, false, seed + 2);
    Randomize(frame, 960, 220, false, seed + 3);
  }
  void Queue(TARGB8888CellDraw& cells) const {
    cells.QueueDraw(&background, 255, 2, 0xFFFFFF, 0, 0, background.Bounds(), 0, 0);
    cells.QueueDraw(&sprite1, 255, 2, 0xFFFFFF, 0, 10, sprite1.Bounds(), 100, 168);
    cells.QueueDraw(&sprite2, 230, 2, 0xFFFFFF, 0, 11, sprite2.Bounds(), 600, 168);
    cells.QueueFill(160, 0, 2, 0x000020, 20, {40, 530, 984, 740});
    cells.QueueDraw(&frame, 255, 2, 0xFFFFFF, 0, 21, frame.Bounds(), 32, 525);
  }
};

// The reference scene with every band redrawn each frame.
void BM_Recompose1024x768(benchmark::State& state) {
  const int w = 1024, h = 768;
  TARGB8888 screen;
  screen.SetSize(w, h);
  const ReferenceScene scene(8);
  TARGB8888CellDraw cells;
  cells.SetTarget(&screen);
  auto compose = [&] {
    scene.Queue(cells);
    cells.MarkAll();
    cells.ComposeFrame(0xFF000000, false);
  };
  Report(
      state, compose,
      [&] {
        std::memcpy(screen.Pixels(), scene.background.Pixels(), static_cast<size_t>(w) * h * 4);
        benchmark::ClobberMemory();
      },
      int64_t{w} * h * 4);
}

BENCHMARK(BM_Blend800x600);
BENCHMARK(BM_Blend1024x768);
BENCHMARK(BM_Copy800x600);
BENCHMARK(BM_Copy1024x768);
BENCHMARK(BM_CopyRows640on800);
BENCHMARK(BM_CrossFade1024x768);
BENCHMARK(BM_RuleFade1024x768);
BENCHMARK(BM_Recompose1024x768);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();
