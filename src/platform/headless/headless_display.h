// A display without a screen: it keeps the frame in memory exactly as a
// window would show it (bands update only their rows), so a dumped frame is
// what a player would have seen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"

namespace kel::platform {

class HeadlessDisplay : public Display {
 public:
  bool SetMode(const DisplayMode& mode) override;
  bool FullScreen() const override { return mode_.fullScreen; }
  DisplayFacts Describe() const override {
    return {"headless", mode_.width, mode_.height, 32, 0, "headless"};
  }
  void SetTitle(std::string_view utf8) override { title_ = utf8; }
  void SetIcon(const PixelView& icon) override;
  void Show() override { shown_ = true; }
  PresentResult Present(const PixelView& frame, std::span<const RowRange> changed) override;
  ViewMapping Mapping() const override;
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }
  void MovePointer(int, int) override {}
  bool Active() const override { return active_; }
  void KeepFrames(bool) override {}  // frames are always kept
  bool CopyFrame(std::vector<uint32_t>& pixels, int& width, int& height) const override;

  // Test and driver controls.
  void SetActive(bool active) { active_ = active; }
  void SetFullScreenAvailable(bool available) { fullScreenAvailable_ = available; }
  // The next Present reports that the surfaces were lost; restorable says
  // whether rebuilding them succeeds.
  void LoseSurfaces(bool restorable) {
    lost_ = true;
    restorable_ = restorable;
  }

  const DisplayMode& mode() const { return mode_; }
  const std::string& title() const { return title_; }
  bool shown() const { return shown_; }
  bool cursorVisible() const { return cursorVisible_; }
  int presents() const { return presents_; }
  int iconWidth() const { return iconWidth_; }
  // Rows written by the last Present.
  int rowsWritten() const { return rowsWritten_; }

 private:
  DisplayMode mode_;
  std::vector<uint32_t> frame_;  // mode_.width × mode_.height
  bool haveFrame_ = false;
  std::string title_;
  bool shown_ = false;
  bool cursorVisible_ = true;
  bool active_ = true;
  bool fullScreenAvailable_ = true;
  bool lost_ = false;
  bool restorable_ = true;
  int presents_ = 0;
  int rowsWritten_ = 0;
  int iconWidth_ = 0;
};

}  // namespace kel::platform
