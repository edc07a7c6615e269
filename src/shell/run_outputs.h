// What a run writes besides the game's own files: the frames asked for with
// --dump-frame, the variables of --dump-vars, and the --stats line.
#pragma once
#include <cstdint>
#include <iosfwd>

#include "platform/display.h"
#include "shell/run_options.h"

namespace kel {

class GameSession;

class RunOutputs {
 public:
  RunOutputs(const RunOptions& options, std::ostream& err) : options_(options), err_(err) {}

  // After tick number tick: the frames asked for at it.
  void AfterTick(int64_t tick, const platform::Display& display);
  // At the end of the run (the session still alive): the variables, and a
  // word about frames never reached. Returns status, made 2 when it was 0
  // and something asked for could not be written.
  int Finish(GameSession& session, int status);
  // --stats: ticks, ticks per second, processor time per tick, first frame.
  void Stats(const GameSession& session, uint64_t wallMicros, uint64_t cpuMicros) const;

 private:
  const RunOptions& options_;
  std::ostream& err_;
  bool failed_ = false;
  int64_t lastTick_ = 0;
};

}  // namespace kel
