// The clock of headless runs: it stands still until the driver moves it, and
// sleeping moves it on at once, so no run ever waits for real time.
#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace kel::platform {

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override {
    now_ += ms;
    slept_ += ms;
  }
  void SleepUntilMs(uint64_t deadlineMs) override {
    if (deadlineMs <= now_) return;
    slept_ += deadlineMs - now_;
    now_ = deadlineMs;
  }
  void Advance(uint64_t ms) { now_ += ms; }
  void Set(uint64_t ms) { now_ = ms; }
  // Milliseconds spent sleeping so far.
  uint64_t slept() const { return slept_; }

 private:
  uint64_t now_;
  uint64_t slept_ = 0;
};

}  // namespace kel::platform
