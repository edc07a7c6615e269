// The frame clock of the main loop: at most one tick per pass, a tick due
// once the frame time of the frame-rate limit has passed (no wait in the
// fast run modes), elapsed time clamped to 1..500 ms, time spent in modal
// dialogs left out, and the caption statistics (frames per second,
// frame-rate limit, share of the frame time the tick's work took).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dialog_host.h"

namespace kel {

class FrameClock {
 public:
  static constexpr int kMinLimit = 10;    // a lower FPSLimit counts as 10
  static constexpr int kMaxLimit = 1000;  // a higher one as 1000 (1 ms frames)
  static constexpr int kMaxElapsed = 500;

  explicit FrameClock(platform::Clock& clock);

  // The frame-rate limit as it is used: FPSLimit within 10..1000, so that no
  // limit (0, negative or huge) divides by zero.
  static int EffectiveLimit(int fpsLimit);
  // Milliseconds per frame: 0 in fast modes, else 1000 / EffectiveLimit.
  static int FrameTimeMs(int fpsLimit, bool fast);

  // One pass: when a tick is due (the frame time has passed since the last
  // one), returns its elapsed time (1..500 ms) and makes now the last tick
  // time; otherwise returns 0. It never waits: the main loop waits for
  // events until DueMs (platform::InputSource::WaitForEvents), so that it
  // neither spins nor sleeps past a frame.
  int Next(int fpsLimit, bool fast);
  // The clock time at which the next tick is due.
  uint64_t DueMs(int fpsLimit, bool fast) const {
    return last_ + static_cast<uint64_t>(FrameTimeMs(fpsLimit, fast));
  }
  // The last tick time := now ("restart the clock": no long elapsed follows).
  void Restart();
  // Headless runs pace the ticks themselves: every pass is due.
  void SetPacedExternally(bool on) { paced_ = on; }
  uint64_t lastTick() const { return last_; }
  platform::Clock& clock() { return clock_; }

  // A modal dialog holds the main loop from BeginHold to EndHold (nested
  // holds count once). The time between is no game time: the last tick time
  // moves on by it, so the tick after the dialog counts what it would have
  // counted had the dialog taken no time, and a timed wait or an animation
  // does not jump by the time the player spent in the dialog.
  void BeginHold();
  void EndHold();
  // Milliseconds held so far (a tick's own work leaves them out).
  uint64_t heldMs() const { return held_; }

 private:
  platform::Clock& clock_;
  uint64_t last_;
  bool paced_ = false;
  int holds_ = 0;
  uint64_t holdStart_ = 0;
  uint64_t held_ = 0;
};

// Holds a frame clock for the life of the scope (no clock: nothing).
class FrameClockHold {
 public:
  explicit FrameClockHold(FrameClock* clock) : clock_(clock) {
    if (clock_) clock_->BeginHold();
  }
  ~FrameClockHold() {
    if (clock_) clock_->EndHold();
  }
  FrameClockHold(const FrameClockHold&) = delete;
  FrameClockHold& operator=(const FrameClockHold&) = delete;

 private:
  FrameClock* clock_;
};

// A dialog host whose dialogs hold a frame clock while they run (every
// dialog of the shell and the scripts goes through it). Without a clock
// (before the state machine exists, after it is gone) it only passes the
// dialogs on.
class ClockHoldingDialogHost : public platform::DialogHost {
 public:
  explicit ClockHoldingDialogHost(platform::DialogHost& host) : host_(host) {}
  void SetClock(FrameClock* clock) { clock_ = clock; }

  int Run(const platform::DialogRequest& request) override;
  platform::TextInputResult RunTextInput(const platform::TextInputRequest& request) override;
  bool Failed() const override { return host_.Failed(); }
  std::string FailedKey() const override { return host_.FailedKey(); }

 private:
  platform::DialogHost& host_;
  FrameClock* clock_ = nullptr;
};

// The caption statistics, updated once per second of ticks.
class CaptionStats {
 public:
  // Adds a tick that took workMs of work and elapsed ms; true when the
  // caption is due again (more than 1000 ms since the last one), with the
  // template's "%%%fps", "%%%limit" and "%%%cpu" replaced in caption.
  bool AddTick(int elapsed, int workMs, int fpsLimit, std::string_view captionTemplate,
               std::string& caption);
  int busy() const { return busy_; }

  // The figures: min(FPSLimit, 1000 / elapsed) and the busy share of
  // 1000 / FPSLimit, with FPSLimit as set; safe for every limit.
  static int Fps(int elapsed, int fpsLimit);
  static int CpuPercent(int busyMs, int fpsLimit);

 private:
  int captionTime_ = 0;
  int busy_ = 0;
};

}  // namespace kel
