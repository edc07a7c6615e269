// Expression evaluations per second through TKelCalculation::Evaluate, with the
// cache of compiled expressions on. Anchor: the same evaluations with the
// cache off (every text tokenized and converted again, as the language
// defines it), measured in the same run; vs_anchor = cached / uncached.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_timing.h"
#include "script/calculation.h"
#include "script/error_log.h"

namespace {

using kel::TKelCalculation;

struct Workload {
  const char* name;
  std::vector<std::string> exprs;
};

const std::vector<Workload>& Workloads() {
  static const std::vector<Workload> w = {
      {"increment", {"n=n+1"}},
      {"arithmetic", {"a*3+b/2-(c%5)", "(a+b)*(c-1)<<2", "a&b|c^7"}},
      {"compare", {"s==\"abc\"&&n>3", "t<\"xyz\"", "a>=b||c!=2"}},
      {"subscript", {"arr(i)+arr(i+1)", "grid(i,2)=arr(3)*2", "arr[i]"}},
      {"literal", {"12345", "\"text\"", "$1F"}},
  };
  return w;
}

void Declare(TKelCalculation& c) {
  for (const char* ref : {"n", "a", "b", "c", "i", "arr(16)", "grid(4,4)"})
    c.DeclareVariable(ref, "int", kel::kVarAllFlags, kel::kTableGlobal, kel::kValueInteger, 0);
  for (const char* ref : {"s", "t"})
    c.DeclareVariable(ref, "str", kel::kVarAllFlags, kel::kTableGlobal, kel::kValueString, 0);
  c.Evaluate("a=17", 0);
  c.Evaluate("b=5", 0);
  c.Evaluate("c=9", 0);
  c.Evaluate("i=3", 0);
  c.Evaluate("s=\"abc\"", 0);
  c.Evaluate("t=\"mno\"", 0);
}

// Evaluations per second of the workload, timed over at least minSeconds.
double Rate(TKelCalculation& c, const Workload& w, bool cached, double minSeconds) {
  c.SetExpressionCache(cached);
  const double seconds = kel::bench::SecondsPerCall(
      [&] {
        for (int k = 0; k < 1000; ++k)
          for (const auto& e : w.exprs) benchmark::DoNotOptimize(c.Evaluate(e, 0));
      },
      minSeconds);
  return 1000.0 * static_cast<double>(w.exprs.size()) / seconds;
}

void BM_Evaluate(benchmark::State& state) {
  const Workload& w = Workloads()[static_cast<size_t>(state.range(0))];
  state.SetLabel(w.name);
  kel::ErrorLog log;
  TKelCalculation calc(log);
  Declare(calc);
  calc.SetExpressionCache(true);
  for (auto _ : state) {
    for (const auto& e : w.exprs) benchmark::DoNotOptimize(calc.Evaluate(e, 0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.exprs.size()));
  const double cached = Rate(calc, w, true, 0.2);
  const double uncached = Rate(calc, w, false, 0.2);
  state.counters["evals_per_s"] = cached;
  state.counters["uncached_per_s"] = uncached;
  state.counters["vs_anchor"] = cached / uncached;
}
BENCHMARK(BM_Evaluate)->DenseRange(0, 4);

}  // namespace

BENCHMARK_MAIN();
