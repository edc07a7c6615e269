#include "shell/frame_clock.h"

#include <algorithm>

#include "shell/text_tokens.h"

namespace kel {

FrameClock::FrameClock(platform::Clock& clock) : clock_(clock), last_(clock.NowMs()) {}

int FrameClock::EffectiveLimit(int fpsLimit) { return std::clamp(fpsLimit, kMinLimit, kMaxLimit); }

int FrameClock::FrameTimeMs(int fpsLimit, bool fast) {
  return fast ? 0 : 1000 / EffectiveLimit(fpsLimit);
}

void FrameClock::Restart() { last_ = clock_.NowMs(); }

int FrameClock::Next(int fpsLimit, bool fast) {
  const uint64_t now = clock_.NowMs();
  // A tick is due once the whole frame time has passed (at 40 frames a
  // second every 25 ms, not every 26).
  if (!paced_ && now < DueMs(fpsLimit, fast)) return 0;
  const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(last_);
  last_ = now;
  return static_cast<int>(std::clamp<int64_t>(elapsed, 1, kMaxElapsed));
}

void FrameClock::BeginHold() {
  if (holds_++ == 0) holdStart_ = clock_.NowMs();
}

void FrameClock::EndHold() {
  if (holds_ == 0 || --holds_ > 0) return;
  const uint64_t now = clock_.NowMs();
  const uint64_t held = now > holdStart_ ? now - holdStart_ : 0;
  // Never past now (a restart during the hold made now the last tick).
  last_ = std::min(last_ + held, now);
  held_ += held;
}

int ClockHoldingDialogHost::Run(const platform::DialogRequest& request) {
  const FrameClockHold hold(clock_);
  return host_.Run(request);
}

platform::TextInputResult ClockHoldingDialogHost::RunTextInput(
    const platform::TextInputRequest& request) {
  const FrameClockHold hold(clock_);
  return host_.RunTextInput(request);
}

// The caption reports the limit as the player set it (FPSLimit 5 reads 5,
// though the clock runs such a game at 10 frames a second); only a limit of
// 0 or less, which would divide by zero or cap nothing, is left out.
int CaptionStats::Fps(int elapsed, int fpsLimit) {
  const int rate = 1000 / std::max(elapsed, 1);
  return fpsLimit > 0 ? std::min(fpsLimit, rate) : rate;
}

int CaptionStats::CpuPercent(int busyMs, int fpsLimit) {
  const int limit = fpsLimit > 0 ? fpsLimit : FrameClock::EffectiveLimit(fpsLimit);
  const int frame = std::max(1, 1000 / limit);
  return std::min(std::max(busyMs, 0) * 100 / frame, 100);
}

bool CaptionStats::AddTick(int elapsed, int workMs, int fpsLimit, std::string_view captionTemplate,
                           std::string& caption) {
  busy_ = (busy_ + workMs) / 2;
  captionTime_ += elapsed;
  if (captionTime_ <= 1000) return false;
  const std::string fps = std::to_string(Fps(elapsed, fpsLimit));
  const std::string limit = std::to_string(fpsLimit);
  const std::string cpu = std::to_string(CpuPercent(busy_, fpsLimit));
  caption = ReplaceTokens(captionTemplate, {{"%%%fps", fps}, {"%%%limit", limit}, {"%%%cpu", cpu}});
  captionTime_ = 0;
  busy_ = workMs;
  return true;
}

}  // namespace kel
