#include "shell/screen_output.h"

#include <algorithm>

namespace kel {

ScreenOutput::ScreenOutput(platform::Display& display, TKelGraphic& graphic)
    : display_(display), graphic_(graphic) {}

void ScreenOutput::SetSize(int width, int height) {
  graphic_.SetScreenSize(width, height);
  graphic_.Clear();  // the frozen and work pictures opaque black
  // Opaque black until the first frame is composed (a new surface is
  // transparent, and a dumped frame would be too).
  TARGB8888& screen = graphic_.Screen();
  std::fill_n(screen.Pixels(), static_cast<size_t>(screen.Width()) * screen.Height(),
              0xFF000000u);
  forceWhole_ = true;
}

platform::PresentResult ScreenOutput::Present(bool full, FrameOverlay* overlay) {
  if (graphic_.Width() <= 0 || graphic_.Height() <= 0) return platform::PresentResult::kShown;
  if (targetShown_) forceWhole_ = true;  // the display holds the bare screen
  targetShown_ = false;
  if (overlay) return PresentOverlay(full, *overlay);
  overlayShown_ = false;
  last_ = platform::PresentResult::kShown;
  graphic_.Present(*this, full || forceWhole_);
  if (last_ != platform::PresentResult::kLost) forceWhole_ = false;
  return last_;
}

platform::PresentResult ScreenOutput::PresentTarget(bool full) {
  if (graphic_.Width() <= 0 || graphic_.Height() <= 0) return platform::PresentResult::kShown;
  overlayShown_ = false;
  last_ = platform::PresentResult::kShown;
  // The screen as the renderer left it, whole when the display showed
  // something else; the compositor's next present then goes whole.
  graphic_.Renderer().PresentBands(*this, full || forceWhole_ || !targetShown_);
  targetShown_ = last_ != platform::PresentResult::kLost;
  if (targetShown_) forceWhole_ = false;
  return last_;
}

platform::PresentResult ScreenOutput::PresentOverlay(bool full, FrameOverlay& overlay) {
  const TARGB8888& frame = graphic_.OutputSurface();
  const int w = frame.Width(), h = frame.Height();
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
  scratch_.assign(frame.Pixels(), frame.Pixels() + size);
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
