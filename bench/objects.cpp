// The object manager's two hot paths.
//
// Lookups: every command sent through the scope finds its objects by name
// (any case). Anchor: a plain linear search of the same names comparing each
// with EqualsNoCase, measured in the same run; vs_anchor = ours / anchor.
// Arg 0 cycles through a few names, as a scope does (the 16-entry cache
// answers); arg 1 spreads over every name (the hashed scan answers).
//
// Update pass: UpdateAll over 1000 image objects whose layers do nothing.
// Anchor: an empty loop of 1000 virtual calls; vs_anchor = ours / anchor
// (passes per second), so it shows the cost the pass adds per object.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "objects/object_manager.h"
#include "text/cp932.h"

namespace {

// Calls per second of f, which makes callsPerRound calls each time it runs.
template <typename F>
double Rate(F&& f, int callsPerRound, double minSeconds) {
  return callsPerRound / kel::bench::SecondsPerCall(f, minSeconds);
}

// The objects of a game of moderate size: the 41 system objects and some
// declared arrays.
std::vector<std::string> ObjectNames() {
  std::vector<std::string> names;
  for (const char* n : {"sys", "dat", "sdat", "eff", "csr", "scsr", "log", "cam", "rep", "path",
                        "show", "tcp", "dlg", "llog", "flog", "math", "ext"})
    names.push_back(std::string(n) + ",0");
  for (int i = 0; i < 8; ++i) names.push_back("snd," + std::to_string(i));
  for (int i = 0; i < 15; ++i) names.push_back("dsnd," + std::to_string(i));
  for (int i = 0; i < 32; ++i) names.push_back("charaImage," + std::to_string(i));
  for (int i = 0; i < 24; ++i) names.push_back("menuButton," + std::to_string(i));
  for (int i = 0; i < 4; ++i) names.push_back("window," + std::to_string(i));
  return names;
}

// The names asked for, written in another case than declared.
std::vector<std::string> Queries(const std::vector<std::string>& names, bool spread) {
  std::vector<std::string> q;
  if (spread) {
    for (size_t i = 0; i < names.size(); ++i) q.push_back(names[(i * 37) % names.size()]);
  } else {
    for (int i = 0; i < 64; ++i) q.push_back(names[names.size() - 1 - static_cast<size_t>(i % 4)]);
  }
  for (auto& s : q) s = kel::text::UpperAscii(s);
  return q;
}

void BM_ObjectLookup(benchmark::State& state) {
  const bool spread = state.range(0) != 0;
  state.SetLabel(spread ? "every name in turn" : "four names, as a scope");
  const auto names = ObjectNames();
  const auto queries = Queries(names, spread);
  kel::TKelObjectManager m;
  for (const auto& n : names) {
    std::unique_ptr<kel::TKelObjectDataCustom> o =
        std::make_unique<kel::TKelObjectDataImage>(n, nullptr);
    m.Add(o);
  }
  size_t found = 0;
  auto ours = [&] {
    for (const auto& q : queries) found += m.Find(q) != nullptr;
  };
  auto anchor = [&] {
    for (const auto& q : queries) {
      for (const auto& n : names) {
        if (kel::text::EqualsNoCase(n, q)) {
          ++found;
          break;
        }
      }
    }
  };
  for (auto _ : state) ours();
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
  const int n = static_cast<int>(queries.size());
  const double ourRate = Rate(ours, n, 0.3);
  const double anchorRate = Rate(anchor, n, 0.3);
  state.counters["lookups_per_s"] = ourRate;
  state.counters["vs_anchor"] = ourRate / anchorRate;
}
BENCHMARK(BM_ObjectLookup)->Arg(0)->Arg(1);

// A layer whose every operation does nothing.
class IdleLayer final : public kel::ObjectLayer {
 public:
  void Update(int32_t, int32_t elapsed) override { benchmark::DoNotOptimize(elapsed); }
};

struct Callee {
  virtual ~Callee() = default;
  virtual void Call(int32_t elapsed) = 0;
};
struct IdleCallee final : Callee {
  void Call(int32_t elapsed) override { benchmark::DoNotOptimize(elapsed); }
};

constexpr int kPassObjects = 1000;

void BM_UpdatePass(benchmark::State& state) {
  kel::TKelObjectManager m;
  for (int i = 0; i < kPassObjects; ++i) {
    std::unique_ptr<kel::TKelObjectDataCustom> o = std::make_unique<kel::TKelObjectDataImage>(
        "img" + std::to_string(i) + ",0", std::make_unique<IdleLayer>());
    m.Add(o);
  }
  std::vector<std::unique_ptr<Callee>> callees;
  for (int i = 0; i < kPassObjects; ++i) callees.push_back(std::make_unique<IdleCallee>());
  auto ours = [&] { m.UpdateAll(-1, 16, kel::kAllObjectGroups); };
  auto anchor = [&] {
    for (auto& c : callees) c->Call(16);
  };
  for (auto _ : state) ours();
  state.SetItemsProcessed(state.iterations() * kPassObjects);
  const double ourRate = Rate(ours, 1, 0.3);
  const double anchorRate = Rate(anchor, 1, 0.3);
  state.counters["passes_per_s"] = ourRate;
  state.counters["ns_per_object"] = 1e9 / (ourRate * kPassObjects);
  state.counters["vs_anchor"] = ourRate / anchorRate;
}
BENCHMARK(BM_UpdatePass);

}  // namespace

BENCHMARK_MAIN();
