// Every operation gives the same bytes with the scalar, SSE2, AVX2 and AVX-512
// kernels, on random surfaces, modes, colours, odd widths, fractional and
// negative offsets, row windows and both interlace parities; and the fade
// kernels give the scalar bytes for every factor and every threshold.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/pixel_kernels.h"
#include "surface_helpers.h"

namespace kel {
namespace {

struct Rng {
  std::mt19937 gen{12345};
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  uint32_t Word() { return static_cast<uint32_t>(gen()); }
  float Coord(int lo, int hi) {
    // Whole, half and arbitrary fractions all occur.
    float v = static_cast<float>(Int(lo, hi));
    switch (Int(0, 2)) {
      case 1: return v + 0.5f;
      case 2: return v + static_cast<float>(Int(0, 999)) / 1000.0f;
      default: return v;
    }
  }
  // Pixels with alphas of every kind: 0, 255 and in between.
  uint32_t Pixel() {
    uint32_t p = Word();
    switch (Int(0, 3)) {
      case 0: return p & 0x00FFFFFF;
      case 1: return p | 0xFF000000;
      default: return p;
    }
  }
};

void Randomize(Rng& rng, TARGB8888& s, int w, int h, bool opaque) {
  s.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, opaque ? rng.Word() | 0xFF000000 : rng.Pixel());
  s.UpdateTransparency();
}

// One random call: draws into the surfaces given (a, b read; d written).
using Op = std::function<void(TARGB8888& a, TARGB8888& b, TARGB8888& d)>;

Op RandomOp(Rng& rng) {
  const int kind = rng.Int(0, 12);
  const int mode = rng.Int(0, 8);
  const int opacity = rng.Int(0, 3) == 0 ? 255 : rng.Int(0, 255);
  const uint32_t mul = rng.Int(0, 2) == 0 ? 0xFFFFFF : rng.Word() & 0xFFFFFF;
  const uint32_t add = rng.Int(0, 2) == 0 ? 0 : rng.Word() & 0xFFFFFF;
  const uint32_t colour = rng.Pixel();
  const float dx = rng.Coord(-20, 60), dy = rng.Coord(-10, 40);
  FloatRect r{rng.Coord(-8, 30), rng.Coord(-8, 20), rng.Coord(-8, 70), rng.Coord(-8, 40)};
  if (rng.Int(0, 3) != 0) {  // mostly a rectangle of positive size
    r.right = r.left + rng.Coord(1, 60);
    r.bottom = r.top + rng.Coord(1, 30);
  }
  const FloatRect r2{rng.Coord(-30, 50), rng.Coord(-30, 30), rng.Coord(-8, 120), rng.Coord(-8, 60)};
  const RowWindow win = rng.Int(0, 1) ? RowWindow{} : RowWindow{rng.Int(-5, 20), rng.Int(0, 50)};
  const int level = rng.Int(-2, 257);
  switch (kind) {
    case 0: return [=](auto& a, auto&, auto& d) { a.DrawEx(&d, dx, dy, r, mode, opacity, mul, add, win); };
    case 1: return [=](auto& a, auto&, auto& d) { a.StretchDraw(&d, r2, r, mode, opacity, mul, add, win); };
    case 2: return [=](auto&, auto&, auto& d) { d.FillRect(colour, mode, r2, win); };
    case 3: return [=](auto&, auto&, auto& d) { d.FillRectEx(mul, add, opacity, mode, r2, win); };
    case 4: return [=](auto& a, auto& b, auto& d) { a.CrossFade(&d, &b, dx, dy, r, level); };
    case 5: return [=](auto& a, auto& b, auto& d) { a.RuleFade(&d, &b, dx, dy, r, level); };
    case 6: return [=](auto& a, auto&, auto& d) { a.Tint(&d, colour, r); };
    case 7: return [=](auto& a, auto&, auto& d) { a.AddColour(&d, colour, r); };
    case 8: return [=](auto& a, auto&, auto& d) { a.Invert(&d, colour, r); };
    case 9: return [=](auto& a, auto&, auto& d) { a.MultiplyColour(&d, colour, r); };
    case 10: return [=](auto& a, auto&, auto& d) { a.BlendHalf(&d, dx, dy, r); };
    case 11: return [=](auto&, auto&, auto& d) { d.SetAlpha(level, r2); };
    default:  // the exact copy
      return [=](auto& a, auto&, auto& d) { a.DrawEx(&d, dx, dy, r, 1, 255, 0xFFFFFF, 0, win); };
  }
}

std::vector<uint32_t> RunAt(KernelLevel level, const Op& op, const TARGB8888& a0,
                          const TARGB8888& b0, const TARGB8888& d0) {
  SetKernelLevel(level);
  TARGB8888 a, b, d;
  a.Assign(&a0);
  b.Assign(&b0);
  d.Assign(&d0);
  d.SetInterlace(d0.Interlaced(), d0.InterlaceParity());
  op(a, b, d);
  return std::vector<uint32_t>(d.Pixels(), d.Pixels() + d.Width() * d.Height());
}

TEST(SimdEquivalence, EveryLevelGivesTheScalarBytes) {
  Rng rng;
  std::vector<KernelLevel> levels = AvailableKernelLevels();
  levels.erase(levels.begin());  // the scalar reference itself
  int changed = 0;
  for (int iter = 0; iter < 6000; ++iter) {
    TARGB8888 a, b, d;
    // Odd and even sizes; equal sizes most of the time, as the compositor uses them.
    const int w = rng.Int(1, 61), h = rng.Int(1, 33);
    const bool same = rng.Int(0, 3) != 0;
    Randomize(rng, a, w, h, rng.Int(0, 4) == 0);
    Randomize(rng, b, same ? w : rng.Int(1, 61), same ? h : rng.Int(1, 33), false);
    Randomize(rng, d, same ? w : rng.Int(1, 61), same ? h : rng.Int(1, 33), false);
    const bool interlace = rng.Int(0, 2) == 0;
    const int parity = rng.Int(0, 1);
    Op op = RandomOp(rng);
    d.SetInterlace(interlace, parity);
    const auto want = RunAt(KernelLevel::kScalar, op, a, b, d);
    if (want != std::vector<uint32_t>(d.Pixels(), d.Pixels() + d.Width() * d.Height())) ++changed;
    for (KernelLevel level : levels) {
      const auto got = RunAt(level, op, a, b, d);
      ASSERT_EQ(got, want) << "iteration " << iter << " level " << static_cast<int>(level);
    }
  }
  // Most random calls must draw something, or the comparison proves little.
  EXPECT_GT(changed, 1500);
  SetKernelLevel(BestKernelLevel());
}

// The fade kernels row by row, every cross-fade factor (0 to 127) and every
// rule threshold a level gives (-32 to 256), on rows of every length up to
// 70 (the packed steps and their tails), with every byte value in every
// channel and every rule value in the alpha.
TEST(SimdEquivalence, FadeKernelsGiveTheScalarBytesForEveryFactor) {
  Rng rng;
  constexpr int kMax = 70;
  std::vector<uint32_t> a(kMax), b(kMax), want(kMax), got(kMax);
  const PixelKernels& scalar = ScalarKernels();
  for (KernelLevel level : AvailableKernelLevels()) {
    if (level == KernelLevel::kScalar) continue;
    SetKernelLevel(level);
    const PixelKernels& k = Kernels();
    for (int round = 0; round < 40; ++round) {
      for (int i = 0; i < kMax; ++i) {
        // Extremes often: 0 and 255 in every channel, else anything.
        a[i] = rng.Int(0, 4) == 0 ? (rng.Int(0, 1) ? 0xFFFFFFFFu : 0u) : rng.Word();
        b[i] = rng.Int(0, 4) == 0 ? (rng.Int(0, 1) ? 0xFFFFFFFFu : 0u) : rng.Word();
      }
      if (round == 0)  // every rule value once
        for (int i = 0; i < kMax; ++i) a[i] = (a[i] & 0x00FFFFFF) | static_cast<uint32_t>(i * 255 / (kMax - 1)) << 24;
      const int n = round < 2 ? kMax : rng.Int(0, kMax);
      for (int f = 0; f <= 127; ++f) {
        scalar.cross_fade(want.data(), a.data(), b.data(), n, f);
        k.cross_fade(got.data(), a.data(), b.data(), n, f);
        ASSERT_EQ(got, want) << "cross-fade f " << f << " n " << n << " level " << static_cast<int>(level);
      }
      for (int t = -32; t <= 256; ++t) {
        scalar.rule_fade(want.data(), a.data(), b.data(), n, t);
        k.rule_fade(got.data(), a.data(), b.data(), n, t);
        ASSERT_EQ(got, want) << "rule fade T " << t << " n " << n << " level " << static_cast<int>(level);
      }
    }
  }
  SetKernelLevel(BestKernelLevel());
}

}  // namespace
}  // namespace kel
