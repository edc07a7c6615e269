/*
 * Converts between a scroll position and a point on the track, in both directions. The track's hit
 * rectangle is the shared scale: ThumbAnchor reads it to place the thumb whenever the bar is
 * drawn, and DragTo reads it to turn the pointer into a position. Because LoadBar resets the bar
 * first, the place, position and maximum have to be set after loading.
 */
#include "graphics/scroll_bar.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/coords.h"

namespace kel {

namespace {

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// start + extent * position div maximum; the start itself while the maximum
// is 0 or less (nothing to divide by).
int32_t Along(int32_t start, int64_t extent, int32_t position, int32_t maximum) {
  if (maximum <= 0) return start;
  // The product fits in 64 bits: an extent below 2^32 times a position below 2^31. Start 0, extent
  // 200 and position 25 of 100 give 50.
  return Saturate(int64_t{start} + extent * position / maximum);
}

}  // namespace

TImageScrollBar::TImageScrollBar(TARGB8888CellDraw& renderer, PictureHost& host)
    : thumb_(renderer, host), track_(renderer, host) {
  ResetBar();
}

void TImageScrollBar::ResetBar() {
  x_ = y_ = z_ = 0;
  position_ = 0;
  maximum_ = 100;
  thumbFile_.clear();
  trackFile_.clear();
  thumb_.Reset();
  track_.Reset();
}

bool TImageScrollBar::LoadBar(std::string_view thumbFile, std::string_view trackFile) {
  ResetBar();
  // Both loads run before their results are combined, so a thumb that fails does not keep the
  // track from loading.
  const bool thumb = thumb_.LoadImage(thumbFile, "", true);
  const bool track = track_.LoadImage(trackFile, "", true);
  thumbFile_ = std::string(thumbFile);
  trackFile_ = std::string(trackFile);
  return thumb && track;
}

void TImageScrollBar::SetBarPosition(int32_t x, int32_t y, int32_t z) {
  x_ = x;
  y_ = y;
  z_ = z;
}

void TImageScrollBar::SetTrackSize(int32_t width, int32_t height) {
  track_.SetHitRect(0, 0, width, height);
}

void TImageScrollBar::SetThumbSize(int32_t width, int32_t height) {
  // Halves round towards zero, so a width of 15 gives -7 to 7, still symmetrical about the anchor.
  thumb_.SetHitRect(-width / 2, -height / 2, width / 2, height / 2);
}

void TImageScrollBar::SetScrollPosition(int32_t value) {
  // std::clamp needs an upper bound no lower than its lower one, hence the max for a negative
  // maximum.
  position_ = std::clamp(value, 0, std::max(maximum_, 0));
}

void TImageScrollBar::SetMaximum(int32_t maximum) {
  maximum_ = maximum;
  SetScrollPosition(position_);
}

void TImageScrollBar::UpdateBar(int32_t elapsed) {
  thumb_.Update(elapsed);
  track_.Update(elapsed);
}

void TImageScrollBar::ThumbAnchor(int32_t& ax, int32_t& ay) const {
  const auto& h = track_.Record().hit;  // left, top, right, bottom
  const int64_t width = std::llabs(int64_t{h[2]} - h[0]);
  const int64_t height = std::llabs(int64_t{h[3]} - h[1]);
  if (vertical_) {
    ax = Saturate((int64_t{h[0]} + h[2]) / 2);
    ay = Along(h[1], height, position_, maximum_);
  } else {
    ax = Along(h[0], width, position_, maximum_);
    ay = Saturate((int64_t{h[1]} + h[3]) / 2);
  }
}

void TImageScrollBar::DrawBar(int32_t ox, int32_t oy) {
  track_.MoveTo(x_, y_, z_, 0);
  track_.Draw(-1, ox, oy);
  int32_t ax = 0, ay = 0;
  ThumbAnchor(ax, ay);
  thumb_.MoveTo(Saturate(int64_t{ax} + x_), Saturate(int64_t{ay} + y_),
                Saturate(int64_t{z_} + kThumbDepth), 0);
  thumb_.Draw(-1, ox, oy);
}

void TImageScrollBar::BarMouseMove(int32_t buttons, int32_t x, int32_t y) {
  thumb_.MouseMove(-1, x, y);
  track_.MouseMove(-1, x, y);
  if (buttons & kLeftDrag) DragTo(x, y);
}

void TImageScrollBar::BarClick(bool suppress, int32_t x, int32_t y) {
  if (!suppress) DragTo(x, y);
}

void TImageScrollBar::EnableBar() {
  thumb_.Enable();
  track_.Enable();
}

void TImageScrollBar::DragTo(int32_t px, int32_t py) {
  const auto& h = track_.Record().hit;
  const int64_t rx = int64_t{px} - x_, ry = int64_t{py} - y_;
  // Strictly inside: a point on the edge moves nothing.
  if (!(h[0] < rx && rx < h[2] && h[1] < ry && ry < h[3])) return;
  const int64_t along = vertical_ ? ry : rx;
  // Not zero here: a point strictly between two edges puts them at least 2 apart.
  const int64_t extent = vertical_ ? std::llabs(int64_t{h[3]} - h[1]) : std::llabs(int64_t{h[2]} - h[0]);
  const int32_t p = std::clamp(
      std::min(maximum_, RoundSat(static_cast<double>(along) * maximum_ / static_cast<double>(extent))),
      0, std::max(maximum_, 0));
  if (p == position_) return;
  // Stored before the event, so a handler that calls Position() sees the new value.
  position_ = p;
  if (OnScrollChange) OnScrollChange(*this);
}

}  // namespace kel
