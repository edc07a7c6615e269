// The game's frame on its way to the display: the screen surface the band
// renderer draws into, the renderer itself, and the hand-over of changed
// bands (or the whole frame) to the platform display. An overlay (the
// script-error screen) is drawn into a copy of the frame, so the frame the
// renderer keeps is never touched by it.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/frame_presenter.h"
#include "platform/display.h"
#include "script/script_members.h"
#include "shell/shell_interfaces.h"

namespace kel {

class ScreenOutput : public ScreenPresenter, private FramePresenter {
 public:
  explicit ScreenOutput(platform::Display& display);

  // The screen's size (the game's); every band is drawn anew.
  void SetSize(int width, int height);
  TARGB8888& Screen() { return screen_; }
  TARGB8888CellDraw& Cells() { return cells_; }

  platform::PresentResult Present(bool full, FrameOverlay* overlay) override;
  platform::PresentResult PresentTarget(bool full) override { return Present(full, nullptr); }

  // Frames handed to the display so far, and the rows of the last one.
  int presents() const { return presents_; }
  int lastRows() const { return lastRows_; }

 private:
  void PresentFrame(const TARGB8888& frame, std::span<const FrameBand> bands, bool whole) override;
  // The frame with an overlay drawn over a copy of it.
  platform::PresentResult PresentOverlay(bool full, FrameOverlay& overlay);

  platform::Display& display_;
  TARGB8888 screen_;
  TARGB8888CellDraw cells_;
  std::vector<uint32_t> scratch_;
  std::vector<uint32_t> shown_;  // the overlaid frame last presented
  bool overlayShown_ = false;    // the display shows shown_
  std::vector<platform::RowRange> rows_;
  platform::PresentResult last_ = platform::PresentResult::kShown;
  bool forceWhole_ = true;  // the display does not hold this frame's picture
  int presents_ = 0;
  int lastRows_ = 0;
};

// The interpreter's compositor until scene composition exists: it composes
// the queued draw commands on black.
class ShellCompositor : public ScriptCompositor {
 public:
  explicit ShellCompositor(TARGB8888CellDraw& cells) : cells_(cells) {}
  void Reset() override { cells_.ClearQueue(); }
  void Compose(bool interlace) override { cells_.ComposeFrame(0xFF000000u, interlace); }

 private:
  TARGB8888CellDraw& cells_;
};

}  // namespace kel
