// Saving and loading the demo game, as a share of one 25 ms frame (both run
// on the engine's thread between two ticks, so each must fit in a frame):
//
//   BM_SaveDemoGame   the dat object's save: the game-state stream, the
//                     thumbnail, packed, scrambled, sealed, and the slot, the
//                     system data file and its copy each written atomically
//   BM_LoadDemoGame   the same slot read, checked, unpacked, and loaded into
//                     the running game (the state before it kept for a
//                     failure), position restored
//
// frame_share is the wall time of one call over 25 ms (the disk's flushes
// included); cpu_frame_share the processor time of the engine's thread in
// one call over 25 ms ("on one core"). vs_anchor is our rate over
// that of the least a save or a load can do, measured in the same run: zlib
// at its fastest level over the same state bytes and one plain write of the
// slot's bytes (flushed to the disk like ours), or one read of them and
// zlib's inflate.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "bench_timing.h"
#include "platform/user_folders.h"
#include "script/game_state.h"
#include "shell/headless_run.h"

namespace {

using namespace kel;
namespace fs = std::filesystem;

constexpr double kFrameSeconds = 0.025;

// The demo, run for a while so that its state holds a scene, text and sound.
struct Demo {
  Demo() : session(Options(), machine.Platform(), err) {
    if (!session.Start()) return;
    for (int64_t tick = 1; tick <= 400; ++tick) {
      machine.BeginTick(tick, 25);
      session.HandleEvents();
      session.Tick();
    }
    started = true;
  }
  static RunOptions Options() {
    RunOptions o;
    o.gameDir = platform::ExecutableFolder().parent_path() / "demo";
    o.headless = true;
    o.keepPlayerFiles = true;
    o.saveDir = fs::temp_directory_path() / ("kel-bench-saves-" + std::to_string(::getpid()));
    return o;
  }
  ~Demo() {
    session.Shutdown();
    std::error_code ec;
    fs::remove_all(Options().saveDir, ec);
  }
  std::vector<uint8_t> State() {
    MemoryStream out;
    SaveGameState(session.script(), out);
    return out.Buffer();
  }
  fs::path Slot() const { return Options().saveDir / "bench.svd"; }

  HeadlessMachine machine;
  std::ostringstream err;
  GameSession session;
  bool started = false;
};

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in) {
  uLongf n = compressBound(in.size());
  std::vector<uint8_t> out(n);
  compress2(out.data(), &n, in.data(), in.size(), Z_BEST_SPEED);
  out.resize(n);
  return out;
}

double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Report(benchmark::State& state, double anchorSeconds, double threadSeconds) {
  bench::SetVsAnchor(state, anchorSeconds);
  state.counters["cpu_frame_share"] =
      threadSeconds / static_cast<double>(state.iterations()) / kFrameSeconds;
  state.counters["frame_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The benchmark loop over call, with the counters.
template <typename F>
void Measure(benchmark::State& state, double anchorSeconds, size_t stateBytes, F&& call) {
  std::string why;
  double cpu = 0;
  for (auto _ : state) {
    const double t = ThreadSeconds();
    if (!call(&why)) state.SkipWithError(why.c_str());
    cpu += ThreadSeconds() - t;
  }
  state.counters["state_bytes"] = static_cast<double>(stateBytes);
  Report(state, anchorSeconds, cpu);
}

void BM_SaveDemoGame(benchmark::State& state) {
  Demo demo;
  if (!demo.started) {
    state.SkipWithError(("the demo does not start: " + demo.err.str()).c_str());
    return;
  }
  const std::vector<uint8_t> bytes = demo.State();
  const fs::path plain = demo.Slot().parent_path() / "plain.bin";
  const double anchor = bench::SecondsPerCall([&] {
    const std::vector<uint8_t> packed = Deflate(bytes);
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, packed.data(), packed.size()));
    ::fsync(fd);
    ::close(fd);
  });
  Measure(state, anchor, bytes.size(),
          [&](std::string* why) { return demo.session.SaveGameAs("bench.svd", why); });
}

void BM_LoadDemoGame(benchmark::State& state) {
  Demo demo;
  std::string why;
  if (!demo.started || !demo.session.SaveGameAs("bench.svd", &why)) {
    state.SkipWithError(("the demo does not save: " + demo.err.str() + why).c_str());
    return;
  }
  const std::vector<uint8_t> bytes = demo.State();
  const std::vector<uint8_t> packed = Deflate(bytes);
  const fs::path plain = demo.Slot().parent_path() / "plain.bin";
  {
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, packed.data(), packed.size()));
    ::close(fd);
  }
  std::vector<uint8_t> back(bytes.size());
  const double anchor = bench::SecondsPerCall([&] {
    std::vector<uint8_t> read(packed.size());
    const int fd = ::open(plain.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, read.data(), read.size()));
    ::close(fd);
    uLongf n = back.size();
    uncompress(back.data(), &n, read.data(), read.size());
    benchmark::DoNotOptimize(back.data());
  });
  Measure(state, anchor, bytes.size(),
          [&](std::string* why) { return demo.session.LoadGameFrom("bench.svd", why); });
}

// Wall time: the disk's flushes are part of what a player waits for.
BENCHMARK(BM_SaveDemoGame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadDemoGame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
