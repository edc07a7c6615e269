/*
 * Collects what a run leaves besides the game itself: frame dumps, the variable dump, timing
 * figures and the exit status. BeginTicks and EndTicks bracket the tick loop, and AfterTick is
 * called in between with each finished tick. Finish reports outputs that could not be made and
 * shuts the session down. Failures gather in failed_ and do not stop the run.
 */
#include "shell/run_outputs.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "script/calculation.h"
#include "script/interpreter.h"
#include "shell/frame_dump.h"
#include "shell/game_session.h"

namespace kel {

void RunOutputs::BeginTicks() {
  ticked_ = true;
  wallStart_ = platform::SteadyMicros();
  cpuStart_ = platform::ProcessCpuMicros();
}

void RunOutputs::EndTicks() {
  wallUsed_ = platform::SteadyMicros() - wallStart_;
  cpuUsed_ = platform::ProcessCpuMicros() - cpuStart_;
}

namespace {

// At most this many intervals are kept (over an hour at 40 ticks a second).
constexpr size_t kMaxGaps = 1 << 18;

// A last of 0 means there is no earlier event, so the first call only notes the time and n calls
// give n - 1 gaps, in microseconds.
void AddGap(std::vector<uint32_t>& gaps, uint64_t& last, uint64_t now) {
  if (last != 0 && gaps.size() < kMaxGaps)
    gaps.push_back(static_cast<uint32_t>(std::min<uint64_t>(now - last, UINT32_MAX)));
  last = now;
}

// The p-th percentile (0..100) in milliseconds, nearest rank.
double Percentile(std::vector<uint32_t> gaps, double p) {
  // gaps is a copy because nth_element reorders it.
  if (gaps.empty()) return 0;
  // With 4 gaps, p = 50 gives index 2, the third smallest; p = 100 would give 4 and is held to 3.
  const size_t rank = std::min(gaps.size() - 1, static_cast<size_t>(p / 100.0 * gaps.size()));
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<ptrdiff_t>(rank), gaps.end());
  return gaps[rank] / 1000.0;
}

}  // namespace

void RunOutputs::AfterTick(int64_t tick, const platform::Display& display, int presents) {
  lastTick_ = tick;
  if (options_.stats) {
    const uint64_t now = platform::SteadyMicros();
    AddGap(tickGaps_, lastTickAt_, now);
    // presents is a running count, so several presents within one tick add a single gap.
    if (presents != lastPresents_) AddGap(presentGaps_, lastPresentAt_, now);
    lastPresents_ = presents;
  }
  for (const FrameDump& d : options_.dumpFrames) {
    if (d.tick != tick) continue;
    std::string why;
    if (!WriteFrameDump(fs_, display, d.file, &why)) {
      err_ << "kel run: --dump-frame " << d.tick << ":" << d.file.string() << ": " << why << "\n";
      failed_ = true;
    }
  }
}

int RunOutputs::Finish(GameSession& session, int status) {
  // A status the caller already has wins over the session's own.
  if (status == 0) status = session.Status();
  for (const FrameDump& d : options_.dumpFrames) {
    // A dump asked for tick 50 of a run that ended at 30 was never written, which counts as a
    // failure.
    if (d.tick <= lastTick_) continue;
    err_ << "kel run: --dump-frame " << d.tick << ":" << d.file.string()
         << ": the run ended at tick " << lastTick_ << "\n";
    failed_ = true;
  }
  if (!options_.dumpVars.empty()) {
    // Stays false when the session never started, so the missing dump is reported too.
    bool ok = false;
    if (session.started()) {
      const std::string dump = DumpVariables(session.script().Calc());
      ok = fs_.WriteFileAtomic(
          options_.dumpVars, {reinterpret_cast<const uint8_t*>(dump.data()), dump.size()});
    }
    if (!ok) {
      err_ << "kel run: cannot write " << options_.dumpVars.string() << "\n";
      failed_ = true;
    }
  }
  // Comes after the dump, which still reads the script's variables.
  session.Shutdown();
  // A failed output turns only a status of 0 into 2; other codes pass unchanged.
  return failed_ && status == 0 ? 2 : status;
}

void RunOutputs::Stats(const GameSession& session) const {
  // Needs EndTicks first. 400 ticks in 10 s with 2 s of processor time print as 40.0 per second,
  // 5.000 ms per tick and 20.00% of one core.
  if (!options_.stats || !ticked_) return;
  const int64_t ticks = session.ticks();
  const double seconds = static_cast<double>(wallUsed_) / 1e6;
  char line[512];
  std::snprintf(
      line, sizeof line,
      "kel: %lld ticks in %.3f s (%.1f per second), %.3f ms processor time per tick "
      "(%.2f%% of one core), first frame after %.1f ms, first picture after %.1f ms, peak "
      "resident memory %.1f MB\n",
      static_cast<long long>(ticks), seconds,
      seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0,
      ticks > 0 ? static_cast<double>(cpuUsed_) / 1000.0 / static_cast<double>(ticks) : 0.0,
      wallUsed_ > 0 ? 100.0 * static_cast<double>(cpuUsed_) / static_cast<double>(wallUsed_) : 0.0,
      static_cast<double>(session.firstFrameMicros()) / 1000.0,
      static_cast<double>(session.firstPictureMicros()) / 1000.0,
      static_cast<double>(platform::PeakResidentBytes()) / (1024.0 * 1024.0));
  err_ << line;
  if (options_.headless) return;
  // The gaps are one fewer than the presenting ticks, so one is added back unless nothing was
  // presented.
  std::snprintf(line, sizeof line,
                "kel: pacing: frame time %d ms; between ticks median %.2f ms, 99th percentile "
                "%.2f ms; %zu frames presented, between them median %.2f ms, 99th percentile "
                "%.2f ms\n",
                session.FrameTimeMs(), Percentile(tickGaps_, 50), Percentile(tickGaps_, 99),
                presentGaps_.size() + (lastPresents_ > 0 ? 1 : 0), Percentile(presentGaps_, 50),
                Percentile(presentGaps_, 99));
  err_ << line;
}

}  // namespace kel
