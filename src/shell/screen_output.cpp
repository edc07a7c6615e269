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
  if (overlay) return PresentOverlay(full, *overlay);
  overlayShown_ = false;
  last_ = platform::PresentResult::kShown;
  cells_.PresentBands(*this, full || forceWhole_);
  if (last_ != platform::PresentResult::kLost) forceWhole_ = false;
  return last_;
}

platform::PresentResult ScreenOutput::PresentOverlay(bool full, FrameOverlay& overlay) {
  const int w = screen_.Width(), h = screen_.Height();
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
  scratch_.assign(screen_.Pixels(), screen_.Pixels() + size);
  overlay.Draw(scratch_.data(), w, h, w);
  // The display holds the last overlaid frame: only the rows that differ
  // from it go again, and a frame like it is not presented at all.
  rows_.clear();
  const bool whole = full || !overlayShown_ || shown_.size() != size;
  if (!whole) {
    for (int y = 0; y < h; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w);
      if (std::equal(scratch_.begin() + static_cast<ptrdiff_t>(at),
                     scratch_.begin() + static_cast<ptrdiff_t>(at + static_cast<size_t>(w)),
                     shown_.begin() + static_cast<ptrdiff_t>(at)))
        continue;
      if (!rows_.empty() && rows_.back().bottom == y)
        rows_.back().bottom = y + 1;
      else
        rows_.push_back({y, y + 1});
    }
    if (rows_.empty()) return last_;
  }
  last_ = display_.Present({scratch_.data(), w, h, w}, rows_);
  ++presents_;
  lastRows_ = 0;
  for (const platform::RowRange& r : rows_) lastRows_ += r.bottom - r.top;
  if (whole) lastRows_ = h;
  shown_.swap(scratch_);
  overlayShown_ = last_ != platform::PresentResult::kLost;
  // The display now shows the overlay; the next plain frame goes whole.
  forceWhole_ = true;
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
