// Pattern commands per second through the interpreter: a script of \bsub
// lines (a global substitution with two groups over a short Japanese text)
// read, split, dispatched and run on the built-in regular-expression
// service. Anchor: the same run with every expression compiled anew at each
// call, measured in the same run; vs_anchor = kept / compiled each call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "ext/bregexp.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "platform/disk_file_system.h"
#include "script/script_context.h"
#include "storage/game_files.h"

namespace {

constexpr int kLinesInLoop = 1000;
constexpr int32_t kLinesPerStep = 20000;

const std::filesystem::path& GameFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "kel-bench-regex";
    std::filesystem::create_directories(d);
    std::ofstream out(d / "Startup.s", std::ios::binary | std::ios::trunc);
    // "第12-34話の続き" in CP932.
    const std::string subject =
        "\x91\xe6"
        "12-34"
        "\x98\x62\x82\xcc\x91\xb1\x82\xab";
    out << "@@TOP\r\n@@loop\r\n";
    for (int i = 0; i < kLinesInLoop; ++i)
      out << "\\bsub,\"s/(\\d+)-(\\d+)/$2-$1/g\",\"" << subject << "\"\r\n";
    out << "\\jmp,@@loop\r\n";
    return d;
  }();
  return dir;
}

struct Game {
  explicit Game(bool keep) {
    service = kel::ext::BuiltinRegexService::Create(nullptr);
    service->Engine().SetKeepCompiled(keep);
    context.services.regex = service.get();
    storage.files.SetEngineFolder(GameFolder());
    storage.files.SetLooseScripts(true);
    context.log.SetFolder(GameFolder());
    script.Init();
    script.StartGame("Startup.s");
    script.LinesPerTick = kLinesPerStep;
    script.Step(25, false);
  }
  std::unique_ptr<kel::ext::BuiltinRegexService> service;
  kel::platform::DiskFileSystem disk;
  kel::StorageContext storage{disk};
  kel::ScriptContext context{storage};
  kel::TKelScript script{context};
};

// Command texts per second, the best of three timings (the machine may be
// busy with other work; the best one is the closest to what the code costs).
double Rate(bool keep, double minSeconds) {
  Game g(keep);
  double best = 0;
  for (int i = 0; i < 3; ++i)
    best = std::max(best, kLinesPerStep / kel::bench::SecondsPerCall(
                                              [&] { g.script.Step(25, false); }, minSeconds));
  return best;
}

void BM_BsubCommandTexts(benchmark::State& state) {
  const bool keep = state.range(0) != 0;
  state.SetLabel(keep ? "compiled once" : "compiled each call");
  {
    Game g(keep);
    if (!g.service) {
      state.SkipWithError("Oniguruma could not be loaded");
      return;
    }
    for (auto _ : state) g.script.Step(25, false);
    state.SetItemsProcessed(state.iterations() * kLinesPerStep);
    if (g.script.ErrorFlag()) state.SkipWithError("the script reported an error");
  }
  const double ours = Rate(keep, 0.15);
  const double anchor = Rate(false, 0.15);
  state.counters["commands_per_s"] = ours;
  state.counters["vs_anchor"] = ours / anchor;
}
BENCHMARK(BM_BsubCommandTexts)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
