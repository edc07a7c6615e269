// Timing of anchors inside benchmarks: the anchor is measured in the same run
// as our code, so vs_anchor compares like with like.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>

namespace kel::bench {

// Seconds per call of f, averaged over enough calls to take at least
// minSeconds (after one warm-up call).
template <typename F>
double SecondsPerCall(F&& f, double minSeconds = 0.2) {
  using Clock = std::chrono::steady_clock;
  f();
  int calls = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    f();
    ++calls;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < minSeconds);
  return elapsed / calls;
}

// vs_anchor from the anchor's seconds per call, when one iteration of the
// benchmark loop does the work of one anchor call: our calls per second (the
// benchmark's own timing of the loop) over the anchor's.
inline void SetVsAnchor(benchmark::State& state, double anchorSeconds) {
  state.counters["vs_anchor"] = benchmark::Counter(
      anchorSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace kel::bench
