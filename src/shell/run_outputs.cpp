#include "shell/run_outputs.h"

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

void RunOutputs::AfterTick(int64_t tick, const platform::Display& display) {
  lastTick_ = tick;
  for (const FrameDump& d : options_.dumpFrames) {
    if (d.tick != tick) continue;
    std::string why;
    if (!WriteFrameDump(display, d.file, &why)) {
      err_ << "kel run: --dump-frame " << d.tick << ":" << d.file.string() << ": " << why << "\n";
      failed_ = true;
    }
  }
}

int RunOutputs::Finish(GameSession& session, int status) {
  if (status == 0) status = session.Status();
  for (const FrameDump& d : options_.dumpFrames) {
    if (d.tick <= lastTick_) continue;
    err_ << "kel run: --dump-frame " << d.tick << ":" << d.file.string()
         << ": the run ended at tick " << lastTick_ << "\n";
    failed_ = true;
  }
  if (!options_.dumpVars.empty()) {
    bool ok = false;
    if (session.started()) {
      const std::string dump = DumpVariables(session.script().Calc());
      ok = platform::DiskFileSystem().WriteFileAtomic(
          options_.dumpVars, {reinterpret_cast<const uint8_t*>(dump.data()), dump.size()});
    }
    if (!ok) {
      err_ << "kel run: cannot write " << options_.dumpVars.string() << "\n";
      failed_ = true;
    }
  }
  session.Shutdown();
  return failed_ && status == 0 ? 2 : status;
}

void RunOutputs::Stats(const GameSession& session) const {
  if (!options_.stats || !ticked_) return;
  const int64_t ticks = session.ticks();
  const double seconds = static_cast<double>(wallUsed_) / 1e6;
  char line[256];
  std::snprintf(
      line, sizeof line,
      "kel: %lld ticks in %.3f s (%.1f per second), %.3f ms processor time per tick, "
      "first frame after %.1f ms, first picture after %.1f ms\n",
      static_cast<long long>(ticks), seconds,
      seconds > 0 ? static_cast<double>(ticks) / seconds : 0.0,
      ticks > 0 ? static_cast<double>(cpuUsed_) / 1000.0 / static_cast<double>(ticks) : 0.0,
      static_cast<double>(session.firstFrameMicros()) / 1000.0,
      static_cast<double>(session.firstPictureMicros()) / 1000.0);
  err_ << line;
}

}  // namespace kel
