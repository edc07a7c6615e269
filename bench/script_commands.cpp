// Command texts per second through the interpreter's line loop: a script of
// "\cal,n=n+1" lines read by the reader, split, dispatched and evaluated, as
// the tick runs them. Anchor: the same run with the expression cache off
// (every argument tokenized and converted again, as the language defines it),
// measured in the same run; vs_anchor = cached / uncached.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_timing.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "platform/disk_file_system.h"

namespace {

constexpr int kLinesInLoop = 1000;
constexpr int32_t kLinesPerStep = 100000;

// A game folder holding the loop: 1000 command lines, then a jump back.
const std::filesystem::path& GameFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "kel-bench-script-commands";
    std::filesystem::create_directories(d);
    std::ofstream out(d / "Startup.s", std::ios::binary | std::ios::trunc);
    out << "@@TOP\r\n\\gvar,int,n\r\n@@loop\r\n";
    for (int i = 0; i < kLinesInLoop; ++i) out << "\\cal,n=n+1\r\n";
    out << "\\jmp,@@loop\r\n";
    return d;
  }();
  return dir;
}

struct Game {
  explicit Game(bool cached) {
    storage.files.SetEngineFolder(GameFolder());
    storage.files.SetLooseScripts(true);
    script.Init();
    script.Calc().SetExpressionCache(cached);
    script.StartGame("Startup.s");
    script.LinesPerTick = kLinesPerStep;
    script.Step(25, false);  // warm up: declarations done, the cache filled
  }
  kel::platform::DiskFileSystem disk;
  kel::StorageContext storage{disk};
  kel::ScriptContext context{storage};
  kel::TKelScript script{context};
};

// Command texts per second, timed over at least minSeconds.
double Rate(bool cached, double minSeconds) {
  Game g(cached);
  return kLinesPerStep / kel::bench::SecondsPerCall([&] { g.script.Step(25, false); }, minSeconds);
}

void BM_CalCommandTexts(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  state.SetLabel(cached ? "expression cache on" : "expression cache off");
  {
    Game g(cached);
    for (auto _ : state) g.script.Step(25, false);
    state.SetItemsProcessed(state.iterations() * kLinesPerStep);
    if (g.script.ErrorFlag()) state.SkipWithError("the script reported an error");
  }
  const double ours = Rate(cached, 0.3);
  const double anchor = Rate(false, 0.3);
  state.counters["commands_per_s"] = ours;
  state.counters["vs_anchor"] = ours / anchor;
}
BENCHMARK(BM_CalCommandTexts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
