// The script-error screen: "■スクリプトエラー" and the first 31 lines of the
// error list, light yellow on black in "ＭＳ ゴシック" of height 12, drawn
// over the frame (so headless runs and screenshots show it too).
#pragma once
#include "shell/screen_text.h"
#include "shell/shell_interfaces.h"

namespace kel {

class ErrorLog;

class ErrorScreen : public FrameOverlay {
 public:
  static constexpr uint32_t kTextColour = 0xFFFF80;  // light yellow
  static constexpr uint32_t kBackground = 0x000000;
  static constexpr size_t kLinesShown = 31;

  // Shows the lines of log.
  explicit ErrorScreen(const ErrorLog& log);
  void Draw(uint32_t* pixels, int width, int height, int stride) override;

 private:
  const ErrorLog& log_;
  ScreenText text_;
};

}  // namespace kel
