// The layer system's cost over its pixels:
//   BM_LayersFrame  64 image layers, each an animation moving its picture
//                   (128 x 96, soft alpha edges) across an 800 x 600 screen:
//                   update, queue on the band renderer and compose one frame,
//   against drawing the same 64 pictures at the same places with the pixel
//   kernels directly after filling the background, measured in the same run.
// vs_anchor is our frames per second over the anchor's (1: no overhead).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "graphics/anim_file.h"
#include "graphics/argb8888.h"
#include "graphics/argb8888_manager.h"
#include "graphics/cell_draw.h"
#include "graphics/image_lib.h"
#include "graphics/png_encode.h"

namespace kel {
namespace {

constexpr int kLayers = 64;
constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kPicW = 128, kPicH = 96;
constexpr int kTickMs = 16;
constexpr int kCycleMs = 4000;  // there and back

class BenchHost final : public PictureHost {
 public:
  TARGB8888* AcquireImage(MemoryStream& s, int32_t length, std::string_view key) override {
    return images.Acquire(&s, length, key);
  }
  void ReleaseImage(TARGB8888* image) override { images.Release(image); }
  const MemoryStream* AcquireWave(MemoryStream&, int32_t, std::string_view) override {
    return nullptr;
  }
  void ReleaseWave(const MemoryStream*) override {}
  void PlayEffect(int, const MemoryStream&, std::string_view, int) override {}
  double StreamLevel(int) override { return 0; }
  int StreamChannelCount() const override { return 8; }
  int EffectChannelCount() const override { return 15; }
  int32_t Random(int32_t) override { return 0; }
  std::string ResolveFile(std::string_view name) override { return std::string(name); }
  std::optional<MemoryStream> OpenFile(std::string_view name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return MemoryStream(files[i]);
    return std::nullopt;
  }
  TARGB8888Manager images{0};
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
};

// Picture i: a colour of its own, opaque inside and fading out over 12
// pixels towards its edges.
std::vector<uint32_t> PicturePixels(int i) {
  std::vector<uint32_t> px(static_cast<size_t>(kPicW) * kPicH);
  for (int y = 0; y < kPicH; ++y)
    for (int x = 0; x < kPicW; ++x) {
      const int edge = std::min({x, y, kPicW - 1 - x, kPicH - 1 - y});
      const uint32_t a = edge >= 12 ? 255u : static_cast<uint32_t>(edge * 255 / 12);
      const uint32_t rgb = (static_cast<uint32_t>(i * 37 + x) & 0xFF) << 16 |
                           (static_cast<uint32_t>(i * 91 + y) & 0xFF) << 8 |
                           static_cast<uint32_t>(i * 53 & 0xFF);
      px[static_cast<size_t>(y) * kPicW + x] = a << 24 | rgb;
    }
  return px;
}

// Where picture i starts and where it turns back.
struct Path {
  int x0, y0, x1, y1;
};
Path PathOf(int i) {
  const int col = i % 8, row = i / 8;
  return {col * 90 - 20, row * 70 - 10, (7 - col) * 90 + 10, (7 - row) * 70 + 20};
}

// The animation of picture i: its layer moves linearly from the start to the
// turning point and back, then loops.
std::vector<uint8_t> AnimationFile(int i, const std::vector<uint8_t>& png) {
  const Path p = PathOf(i);
  anim::AnimKey there = anim::ClearedKey(0);
  there.draw = anim::kDrawImage;
  there.src = {0, 0, kPicW, kPicH};
  there.dst = {static_cast<int16_t>(p.x0), static_cast<int16_t>(p.y0), 0, 0};
  there.dst_curve = 1;
  anim::AnimKey back = there;
  back.time = kCycleMs / 2;
  back.dst = {static_cast<int16_t>(p.x1), static_cast<int16_t>(p.y1), 0, 0};
  anim::AnimKey again = there;
  again.time = kCycleMs;
  again.control = anim::kCtlJump;
  anim::AnimFile f;
  f.motions = {{"move", {{"parent", {anim::ClearedKey(0)}}, {"sprite", {there, back, again}}}}};
  f.images = {{"ImgDat0", 3, png}};
  return anim::WriteAbmp10(f).bytes;
}

struct Scene {
  Scene() {
    screen.SetSize(kScreenW, kScreenH);
    cells.SetTarget(&screen);
    for (int i = 0; i < kLayers; ++i) {
      pictures[static_cast<size_t>(i)].AssignPixels(kPicW, kPicH, PicturePixels(i));
      pictures[static_cast<size_t>(i)].UpdateTransparency();
      host.names.push_back("layer" + std::to_string(i) + ".b");
      host.files.push_back(AnimationFile(i, EncodePng(pictures[static_cast<size_t>(i)])));
      auto layer = std::make_unique<TImageLib>(cells, host);
      layer->LoadImage(host.names.back(), "", false);
      layer->MoveTo(0, 0, i, 0);
      layer->Enable();
      layers.push_back(std::move(layer));
    }
  }

  // One frame of the layer system.
  void LayerFrame() {
    for (auto& l : layers) l->Update(kTickMs);
    for (auto& l : layers) l->Draw(-1, 0, 0);
    cells.ComposeFrame(0xFF203040, false);
  }

  // The same pictures drawn directly where the layers show them now.
  void DirectFrame() {
    t = (t + kTickMs) % kCycleMs;
    direct.Fill(0xFF203040, direct.Bounds());
    const float f = t < kCycleMs / 2 ? t / (kCycleMs / 2.0f) : 2 - t / (kCycleMs / 2.0f);
    for (int i = 0; i < kLayers; ++i) {
      const Path p = PathOf(i);
      const float x = p.x0 + (p.x1 - p.x0) * f, y = p.y0 + (p.y1 - p.y0) * f;
      pictures[static_cast<size_t>(i)].DrawEx(&direct, x, y, pictures[static_cast<size_t>(i)].Bounds(),
                                              kBmAlpha, 255, 0xFFFFFF, 0, RowWindow{0, kScreenH});
    }
  }

  TARGB8888 screen, direct;
  TARGB8888CellDraw cells;
  BenchHost host;
  std::array<TARGB8888, kLayers> pictures;
  std::vector<std::unique_ptr<TImageLib>> layers;
  int t = 0;
};

void BM_LayersFrame(benchmark::State& state) {
  Scene scene;
  scene.direct.SetSize(kScreenW, kScreenH);
  for (auto _ : state) scene.LayerFrame();
  bench::SetVsAnchor(state, bench::CpuSecondsPerCall([&] { scene.DirectFrame(); }));
}
BENCHMARK(BM_LayersFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();
