// Time as the engine sees it: a monotonic millisecond clock that can sleep.
// Windowed runs use the machine's steady clock; headless runs a virtual one
// (headless/virtual_clock.h) that only moves when it is told to, so every run
// of a game is exact and repeatable.
#pragma once
#include <cstdint>

namespace kel::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual uint64_t NowMs() = 0;
  // Blocks for ms milliseconds (a virtual clock moves on instead).
  virtual void SleepMs(uint32_t ms) = 0;
};

// The machine's steady clock with real sleeps.
Clock& SystemClock();

// Processor time this process has used, in microseconds (user and system).
uint64_t ProcessCpuMicros();

// Wall time in microseconds on the steady clock (measurements only).
uint64_t SteadyMicros();

}  // namespace kel::platform
