#include "shell/screen_output.h"

#include <algorithm>

namespace kel {

ScreenOutput::ScreenOutput(platform::Display& display) : display_(display) {}

void ScreenOutput::SetSize(int width, int height) {
  screen_.SetSize(width, height);
  // Opaque black until the first frame is composed (a new surface is
  // transparent, and a dumped frame would be too).
  std::fill_n(screen_.Pixels(), static_cast<size_t>(width) * static_cast<size_t>(height),
              0xFF000000u);
  cells_.SetTarget(&screen_);
  forceWhole_ = true;
}

platform::PresentResult ScreenOutput::Present(bool full, FrameOverlay* overlay) {
  if (screen_.Width() <= 0 || screen_.Height() <= 0) return platform::PresentResult::kShown;
  if (overlay) {
    const int w = screen_.Width(), h = screen_.Height();
    scratch_.assign(screen_.Pixels(), screen_.Pixels() + static_cast<size_t>(w) * h);
    overlay->Draw(scratch_.data(), w, h, w);
    last_ = display_.Present({scratch_.data(), w, h, w}, {});
    ++presents_;
    lastRows_ = h;
    // The display now shows the overlay; the next plain frame goes whole.
    forceWhole_ = true;
    return last_;
  }
  last_ = platform::PresentResult::kShown;
  cells_.PresentBands(*this, full || forceWhole_);
  if (last_ != platform::PresentResult::kLost) forceWhole_ = false;
  return last_;
}

void ScreenOutput::PresentFrame(const TARGB8888& frame, std::span<const FrameBand> bands,
                                bool whole) {
  const platform::PixelView view{frame.Pixels(), frame.Width(), frame.Height(), frame.Width()};
  rows_.clear();
  int rows = frame.Height();
  if (!whole) {
    rows = 0;
    for (const FrameBand& b : bands) {
      rows_.push_back({b.top, b.top + b.height});
      rows += b.height;
    }
    if (rows_.empty()) return;
  }
  last_ = display_.Present(view, rows_);
  ++presents_;
  lastRows_ = rows;
}

}  // namespace kel
