// What a run writes besides the game's own files: the frames asked for with
// --dump-frame, the variables of --dump-vars, and the --stats line.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "platform/display.h"
#include "platform/file_system.h"
#include "shell/run_options.h"

namespace kel {

class GameSession;

class RunOutputs {
 public:
  // Outputs are written through fs.
  RunOutputs(const RunOptions& options, platform::FileSystem& fs, std::ostream& err)
      : options_(options), fs_(fs), err_(err) {}

  // The figures of --stats are those of the game's ticks, after start-up:
  // the ticks begin and end here.
  void BeginTicks();
  void EndTicks();
  // After tick number tick: the frames asked for at it. presents: the frames
  // handed to the display so far (for the pacing figures of --stats).
  void AfterTick(int64_t tick, const platform::Display& display, int presents);
  // At the end of the run: the variables, a word about frames never reached,
  // then the session's shutdown. Returns the exit status: status when it is
  // not 0, else the session's, made 2 when that is 0 and something asked for
  // could not be written.
  int Finish(GameSession& session, int status);
  // --stats, when asked for and the game ticked: ticks, ticks per second,
  // processor time per tick and as a share of one core, first frame; in a
  // window also the pacing: the median and 99th percentile of the intervals
  // between ticks and between frames presented.
  void Stats(const GameSession& session) const;

 private:
  const RunOptions& options_;
  platform::FileSystem& fs_;
  std::ostream& err_;
  bool failed_ = false;
  int64_t lastTick_ = 0;
  bool ticked_ = false;  // BeginTicks was called
  uint64_t wallStart_ = 0, cpuStart_ = 0, wallUsed_ = 0, cpuUsed_ = 0;
  // Pacing (microseconds): the steady time of the last tick and of the last
  // present, and the intervals between them.
  uint64_t lastTickAt_ = 0, lastPresentAt_ = 0;
  int lastPresents_ = 0;
  std::vector<uint32_t> tickGaps_, presentGaps_;
};

}  // namespace kel
