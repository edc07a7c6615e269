// The start-up picture with its progress line (windowed runs): the top of
// "system\startup\WakeUp.png" (or grey), a white bar and the step's text.
#pragma once
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "shell/screen_text.h"

namespace kel {

class Splash {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  Splash(platform::Display& display, platform::Clock& clock);
  // The picture from the bytes of "system\startup\WakeUp.png"; it stays grey
  // when they do not decode.
  void LoadPicture(std::string_view png);
  // Shows the picture with text and percent on its bottom strip, then waits
  // 100 ms.
  void ShowProgress(std::string_view text, int percent);
  const std::vector<uint32_t>& frame() const { return frame_; }

 private:
  platform::Display& display_;
  platform::Clock& clock_;
  std::vector<uint32_t> picture_;  // kWidth × kHeight
  std::vector<uint32_t> frame_;
  ScreenText text_;
};

}  // namespace kel
