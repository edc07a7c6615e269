// The shell's own costs, each against the cost of copying one frame's bytes
// (memcpy of 800 × 600 × 4 bytes) measured in the same run: vs_anchor is our
// rate divided by that copy's rate.
//
//   BM_PresentWholeFrameSdl     a whole 800 × 600 frame into the SDL window
//                               and presented (software renderer, dummy video
//                               driver: the frame goes straight into the
//                               window surface)
//   BM_PresentTwoBandsSdl       two changed 40-row bands of the same frame:
//                               only their rows are drawn and sent
//   BM_PresentScaledFrameSdl    the whole frame into a 1440 × 1080 window
//                               (aspect kept, nearest window pixel); a quarter
//                               of a 2 ms composition budget is 0.5 ms
//   BM_EngineTickHeadless       one tick of the demo game in a headless
//                               session: input, the interpreter, the frame
//                               composed and handed to the display
//
// Whole-program figures (frames per second, processor time per frame, the
// time from start to the first frame) come from `kel run --stats`, in a real
// window under xvfb-run and headless; shell.md in the notes lists them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "bench_timing.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/user_folders.h"
#include "shell/headless_run.h"

namespace {

using namespace kel;

constexpr int kW = 800, kH = 600;

// Seconds per copy of one frame's bytes, measured once.
double CopySeconds() {
  static const double seconds = [] {
    std::vector<uint32_t> a(kW * kH, 1), b(kW * kH);
    return bench::CpuSecondsPerCall(
        [&] {
          std::memcpy(b.data(), a.data(), a.size() * 4);
          benchmark::DoNotOptimize(b.data());
        },
        0.1);
  }();
  return seconds;
}

void Report(benchmark::State& state) {
  state.counters["per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  bench::SetVsAnchor(state, CopySeconds());
}

std::unique_ptr<platform::SdlPlatform> MakeSdl() {
  ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  ::setenv("SDL_RENDER_DRIVER", "software", 0);
  std::string error;
  auto p = platform::SdlPlatform::Create(&error);
  if (!p) std::cerr << error << "\n";
  return p;
}

void Present(benchmark::State& state, int windowW, int windowH, bool bands) {
  auto sdl = MakeSdl();
  if (!sdl) {
    state.SkipWithError("no SDL video");
    return;
  }
  sdl->window().SetMode({kW, kH, false});
  SDL_SetWindowSize(sdl->window().window(), windowW, windowH);
  std::vector<platform::InputEvent> ev;
  sdl->input().PollEvents(ev);
  std::vector<uint32_t> frame(kW * kH);
  for (size_t i = 0; i < frame.size(); ++i)
    frame[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
  const platform::RowRange two[] = {{80, 120}, {400, 440}};
  sdl->window().Present({frame.data(), kW, kH, kW}, {});
  for (auto _ : state) {
    frame[(state.iterations() * 97) % frame.size()] ^= 0xFFFFFF;
    sdl->window().Present({frame.data(), kW, kH, kW}, bands
                                                          ? std::span<const platform::RowRange>(two)
                                                          : std::span<const platform::RowRange>());
  }
  Report(state);
}

void BM_PresentWholeFrameSdl(benchmark::State& state) { Present(state, kW, kH, false); }
void BM_PresentTwoBandsSdl(benchmark::State& state) { Present(state, kW, kH, true); }
void BM_PresentScaledFrameSdl(benchmark::State& state) { Present(state, 1440, 1080, false); }

void BM_EngineTickHeadless(benchmark::State& state) {
  RunOptions options;
  options.gameDir = platform::ExecutableFolder().parent_path() / "demo";
  options.headless = true;
  HeadlessMachine m;
  std::ostringstream err;
  GameSession session(options, m.Platform(), err);
  if (!session.Start()) {
    state.SkipWithError(("the demo does not start: " + err.str()).c_str());
    return;
  }
  int64_t tick = 0;
  for (auto _ : state) {
    m.BeginTick(++tick, 25);
    session.HandleEvents();
    benchmark::DoNotOptimize(session.Tick());
  }
  Report(state);
}

BENCHMARK(BM_PresentWholeFrameSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentTwoBandsSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentScaledFrameSdl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineTickHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
