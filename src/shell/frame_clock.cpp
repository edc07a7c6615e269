#include "shell/frame_clock.h"

#include <algorithm>

#include "text/cp932.h"

namespace kel {

FrameClock::FrameClock(platform::Clock& clock) : clock_(clock), last_(clock.NowMs()) {}

int FrameClock::EffectiveLimit(int fpsLimit) { return std::clamp(fpsLimit, kMinLimit, kMaxLimit); }

int FrameClock::FrameTimeMs(int fpsLimit, bool fast) {
  return fast ? 0 : 1000 / EffectiveLimit(fpsLimit);
}

void FrameClock::Restart() { last_ = clock_.NowMs(); }

int FrameClock::Next(int fpsLimit, bool fast, bool moviePlaying) {
  const uint64_t now = clock_.NowMs();
  if (!paced_) {
    // A tick is due once the whole frame time has passed (at 40 frames a
    // second every 25 ms, not every 26).
    const int64_t wait = static_cast<int64_t>(FrameTimeMs(fpsLimit, fast)) +
                         static_cast<int64_t>(last_) - static_cast<int64_t>(now);
    if (wait > 0) {
      const int64_t capped = std::min<int64_t>(wait, kSleepCap);
      if (!moviePlaying && capped >= kMinSleep)
        clock_.SleepMs(static_cast<uint32_t>(capped - kWakeEarly));
      return 0;
    }
  }
  const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(last_);
  last_ = now;
  return static_cast<int>(std::clamp<int64_t>(elapsed, 1, kMaxElapsed));
}

int CaptionStats::Fps(int elapsed, int fpsLimit) {
  return std::min(FrameClock::EffectiveLimit(fpsLimit), 1000 / std::max(elapsed, 1));
}

int CaptionStats::CpuPercent(int busyMs, int fpsLimit) {
  const int frame = std::max(1, 1000 / FrameClock::EffectiveLimit(fpsLimit));
  return std::min(std::max(busyMs, 0) * 100 / frame, 100);
}

bool CaptionStats::AddTick(int elapsed, int workMs, int fpsLimit, std::string_view captionTemplate,
                           std::string& caption) {
  busy_ = (busy_ + workMs) / 2;
  captionTime_ += elapsed;
  if (captionTime_ <= 1000) return false;
  caption.clear();
  const std::string fps = std::to_string(Fps(elapsed, fpsLimit));
  const std::string limit = std::to_string(FrameClock::EffectiveLimit(fpsLimit));
  const std::string cpu = std::to_string(CpuPercent(busy_, fpsLimit));
  for (size_t i = 0; i < captionTemplate.size();) {
    std::string_view rest = captionTemplate.substr(i);
    if (rest.starts_with("%%%fps")) {
      caption += fps;
      i += 6;
    } else if (rest.starts_with("%%%limit")) {
      caption += limit;
      i += 8;
    } else if (rest.starts_with("%%%cpu")) {
      caption += cpu;
      i += 6;
    } else {
      // Step over double-byte characters whole: a trail byte may be '%'.
      const size_t n = text::CharLength(captionTemplate, i);
      caption.append(captionTemplate.substr(i, n));
      i += n;
    }
  }
  captionTime_ = 0;
  busy_ = workMs;
  return true;
}

}  // namespace kel
