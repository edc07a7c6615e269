// The game's frame on its way to the display: the compositor's picture (the
// screen its band renderer draws into, or the frozen or transition picture
// the player sees) handed to the platform display as changed bands or whole.
// An overlay (the script-error screen) is drawn into a copy of the frame, so
// the compositor's pictures are never touched by it.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/frame_presenter.h"
#include "graphics/kel_graphic.h"
#include "platform/display.h"
#include "shell/shell_interfaces.h"

namespace kel {

class ScreenOutput : public ScreenPresenter, private FramePresenter {
 public:
  // The compositor outlives the output.
  ScreenOutput(platform::Display& display, TKelGraphic& graphic);

  // The screen's size (the game's): the compositor starts anew on opaque
  // black, every band drawn anew.
  void SetSize(int width, int height);
  TARGB8888& Screen() { return graphic_.Screen(); }
  TARGB8888CellDraw& Cells() { return graphic_.Renderer(); }

  platform::PresentResult Present(bool full, FrameOverlay* overlay) override;
  // The renderer's screen without the compositor (system screens).
  platform::PresentResult PresentTarget(bool full) override;

  // Frames handed to the display so far, and the rows of the last one.
  int presents() const { return presents_; }
  int lastRows() const { return lastRows_; }

 private:
  void PresentFrame(const TARGB8888& frame, std::span<const FrameBand> bands, bool whole) override;
  // The frame with an overlay drawn over a copy of it.
  platform::PresentResult PresentOverlay(bool full, FrameOverlay& overlay);

  platform::Display& display_;
  TKelGraphic& graphic_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> shown_;  // the overlaid frame last presented
  bool overlayShown_ = false;    // the display shows shown_
  bool targetShown_ = false;     // the display shows the renderer's bare screen
  std::vector<platform::RowRange> rows_;
  platform::PresentResult last_ = platform::PresentResult::kShown;
  bool forceWhole_ = true;  // the display does not hold this frame's picture
  int presents_ = 0;
  int lastRows_ = 0;
};

}  // namespace kel
