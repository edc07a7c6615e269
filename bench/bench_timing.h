// Timing of anchors inside benchmarks: the anchor is measured in the same run
// as our code, so vs_anchor compares like with like.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

namespace kel::bench {

// Seconds per call of f, averaged over enough calls to take at least
// minSeconds (after one warm-up call), by the clock that now() reads.
template <typename F, typename Now>
double SecondsPerCallBy(F&& f, double minSeconds, Now now) {
  f();
  int calls = 0;
  const double start = now();
  double elapsed = 0;
  do {
    f();
    ++calls;
    elapsed = now() - start;
  } while (elapsed < minSeconds);
  return elapsed / calls;
}

// Wall-clock seconds per call: for comparing two functions measured the same
// way, or an anchor of a benchmark timed in real time (UseRealTime).
template <typename F>
double SecondsPerCall(F&& f, double minSeconds = 0.2) {
  return SecondsPerCallBy(f, minSeconds, [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  });
}

// Processor seconds of the calling thread per call: the clock a benchmark's
// loop is timed by unless it asks for real time. An anchor for SetVsAnchor is
// measured by it, so that time the thread spends waiting for a core on a busy
// machine counts on neither side.
template <typename F>
double CpuSecondsPerCall(F&& f, double minSeconds = 0.2) {
  return SecondsPerCallBy(f, minSeconds, [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  });
}

// vs_anchor from the anchor's seconds per call, when one iteration of the
// benchmark loop does the work of one anchor call: our calls per second (the
// benchmark's own timing of the loop) over the anchor's. The anchor is timed
// by the loop's clock: CpuSecondsPerCall, or SecondsPerCall for a benchmark
// timed in real time.
inline void SetVsAnchor(benchmark::State& state, double anchorSeconds) {
  state.counters["vs_anchor"] = benchmark::Counter(
      anchorSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace kel::bench
