// TImageScrollBar: a slider made of two image layers, a track and a thumb
// (the backlog screen's). Dragging or clicking on the track sets a position
// between 0 and a maximum and raises OnScrollChange.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/image_lib.h"

namespace kel {

class TImageScrollBar {
 public:
  using Event = std::function<void(TImageScrollBar&)>;
  // The left-drag bit of BarMouseMove's buttons.
  static constexpr int32_t kLeftDrag = 8;
  // The thumb is drawn this much above the track.
  static constexpr int32_t kThumbDepth = 10;

  TImageScrollBar(TARGB8888CellDraw& renderer, PictureHost& host);

  // Position (0, 0, 0), position 0, maximum 100, no files, both layers reset.
  void ResetBar();
  // ResetBar, then both layers load their file (with reuse); false when
  // either does not load.
  bool LoadBar(std::string_view thumbFile, std::string_view trackFile);
  void SetBarPosition(int32_t x, int32_t y, int32_t z);
  // Track hit rectangle (0, 0, width, height).
  void SetTrackSize(int32_t width, int32_t height);
  // Thumb hit rectangle centred on its anchor.
  void SetThumbSize(int32_t width, int32_t height);
  void SetVerticalBar(int vertical) { vertical_ = vertical == 1; }
  // 0 to maximum, no event.
  void SetScrollPosition(int32_t value);
  // The position is kept within the new maximum (a maximum of 0 or less
  // leaves it at 0).
  void SetMaximum(int32_t maximum);
  void UpdateBar(int32_t elapsed);
  void DrawBar(int32_t ox, int32_t oy);
  void BarMouseMove(int32_t buttons, int32_t x, int32_t y);
  void BarClick(bool suppress, int32_t x, int32_t y);
  void EnableBar();

  int32_t Position() const { return position_; }
  int32_t Maximum() const { return maximum_; }
  bool Vertical() const { return vertical_; }
  const std::string& ThumbFile() const { return thumbFile_; }
  const std::string& TrackFile() const { return trackFile_; }
  TImageLib& Thumb() { return thumb_; }
  TImageLib& Track() { return track_; }
  // Where the thumb's anchor lies relative to the bar's position.
  void ThumbAnchor(int32_t& ax, int32_t& ay) const;

  Event OnScrollChange;

 private:
  void DragTo(int32_t px, int32_t py);

  TImageLib thumb_, track_;
  int32_t x_ = 0, y_ = 0, z_ = 0;
  bool vertical_ = false;
  std::string thumbFile_, trackFile_;
  int32_t position_ = 0, maximum_ = 100;
};

}  // namespace kel
