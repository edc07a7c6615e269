/*
 * Stands in for a window by copying presented rows into one buffer of the mode's size. SetMode
 * allocates that buffer and forgets the old picture, Present fills it, and CopyFrame hands out a
 * copy once something was presented. Present adopts the size of a differing frame, so the buffer,
 * Mapping and CopyFrame agree on one size.
 */
#include "platform/headless/headless_display.h"

#include <algorithm>
#include <cstring>

namespace kel::platform {

bool HeadlessDisplay::SetMode(const DisplayMode& mode) {
  bool ok = true;
  mode_ = mode;
  if (mode_.fullScreen && !fullScreenAvailable_) {
    mode_.fullScreen = false;
    ok = false;
  }
  if (mode_.width <= 0 || mode_.height <= 0) return false;
  frame_.assign(static_cast<size_t>(mode_.width) * static_cast<size_t>(mode_.height), 0xFF000000u);
  // Until the next Present, CopyFrame returns false, and that Present copies all rows whatever
  // bands it is given.
  haveFrame_ = false;
  return ok;
}

void HeadlessDisplay::SetIcon(const PixelView& icon) { iconWidth_ = icon.width; }

PresentResult HeadlessDisplay::Present(const PixelView& frame, std::span<const RowRange> changed) {
  PresentResult result = PresentResult::kShown;
  bool whole = changed.empty() || !haveFrame_;
  if (lost_) {
    lost_ = false;
    // The loss was cleared above, so it is reported once; the Present after this one goes on as
    // usual.
    if (!restorable_) return PresentResult::kLost;
    result = PresentResult::kRestored;
    whole = true;
  }
  if (frame.width != mode_.width || frame.height != mode_.height || !frame.pixels) {
    // A frame of another size than the mode: shown whole, as a window would
    // after resizing itself to it.
    mode_.width = frame.width;
    mode_.height = frame.height;
    frame_.assign(static_cast<size_t>(std::max(0, frame.width)) *
                      static_cast<size_t>(std::max(0, frame.height)),
                  0xFF000000u);
    whole = true;
    if (!frame.pixels) return result;
  }
  auto copyRows = [&](int top, int bottom) {
    top = std::clamp(top, 0, mode_.height);
    // Using top as the lower bound makes a reversed band empty: with 480 rows, -5 to 10 copies
    // rows 0 to 9, and 20 to 10 copies none.
    bottom = std::clamp(bottom, top, mode_.height);
    for (int y = top; y < bottom; ++y)
      std::memcpy(&frame_[static_cast<size_t>(y) * static_cast<size_t>(mode_.width)],
                  frame.pixels + static_cast<ptrdiff_t>(y) * frame.stride,
                  static_cast<size_t>(mode_.width) * sizeof(uint32_t));
    rowsWritten_ += bottom - top;
  };
  rowsWritten_ = 0;
  if (whole) {
    copyRows(0, mode_.height);
  } else {
    for (const RowRange& r : changed) copyRows(r.top, r.bottom);
  }
  haveFrame_ = true;
  ++presents_;
  return result;
}

ViewMapping HeadlessDisplay::Mapping() const {
  ViewMapping m;
  m.gameWidth = mode_.width;
  m.gameHeight = mode_.height;
  return m;
}

bool HeadlessDisplay::CopyFrame(std::vector<uint32_t>& pixels, int& width, int& height) const {
  if (!haveFrame_) return false;
  pixels = frame_;
  width = mode_.width;
  height = mode_.height;
  return true;
}

}  // namespace kel::platform
