// The seam between the band renderer and the display: after a frame is
// composed, the renderer hands the screen surface to a presenter together with
// the bands that changed, or asks it to take the whole frame. The display
// layer implements it (the window's streaming texture, the headless frame
// store).
#pragma once
#include <span>

#include "graphics/argb8888.h"

namespace kel {

// Rows [top, top + height) of the frame, full width.
struct FrameBand {
  int top = 0;
  int height = 0;
};

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // whole: the entire frame changed (bands is empty); otherwise only the
  // listed bands need to be copied, the rest is as presented before.
  virtual void PresentFrame(const TARGB8888& frame, std::span<const FrameBand> bands,
                            bool whole) = 0;
};

}  // namespace kel
