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
  // Blocks until NowMs() reaches deadlineMs (at once when it has): an
  // absolute deadline, so that late wake-ups do not add up from frame to
  // frame. A virtual clock moves on to the deadline instead.
  virtual void SleepUntilMs(uint64_t deadlineMs) = 0;
  // SleepUntilMs that also ends, with true, as soon as the file descriptor fd
  // has data to read (the window system's connection).
  virtual bool WaitUntilMs(uint64_t deadlineMs, int fd) {
    (void)fd;
    SleepUntilMs(deadlineMs);
    return false;
  }
};

// The machine's steady clock with real sleeps.
Clock& SystemClock();

// Processor time this process has used, in microseconds (user and system).
uint64_t ProcessCpuMicros();
// The most memory this process has held resident so far, in bytes.
uint64_t PeakResidentBytes();

// Wall time in microseconds on the steady clock (measurements only).
uint64_t SteadyMicros();

// The local date and time as days since 30 December 1899, the time of day as
// the fraction (the time stamped on save slots).
double LocalTimeDays();

}  // namespace kel::platform
