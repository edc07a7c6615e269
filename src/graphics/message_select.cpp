/*
 * Splits a text page into rows by noting where the pen stands after each entry: entry i lies
 * between boundaries i and i + 1, and drawing and hit testing take its band from there. An owner
 * calls ClearList, then for each entry adds text to the page, sets the entry's text and value, and
 * closes it with AddEntry.
 */
#include "graphics/message_select.h"

#include "graphics/cell_draw.h"
#include "graphics/argb8888.h"

namespace kel {

TMessageSelect::TMessageSelect(TARGB8888CellDraw& renderer, PictureHost& host,
                               MessageHost& messages)
    : TMessageLib(renderer, host, messages) {
  Text().SetInstant(true);
  Text().SetEnableOnText(false);
  Text().SetDefaultDelay(0);
  // A fade time of 0 counts as 1 ms, so one Update with any time elapsed covers the whole fade.
  Text().SetFadeTime(0);
}

void TMessageSelect::RecordBoundary(int i) {
  boundary_x_[Index(i)] = Text().PenX() - Text().PitchX();
  // Taking the pitch off puts the boundary at the row's edge. With pitch 4, a pen at 4 gives
  // boundary 0; a 32-high line moves the pen to 40, boundary 36, so the band runs from 0 to 35.
  boundary_y_[Index(i)] = Text().PenY() - Text().PitchY();
}

void TMessageSelect::ClearList() {
  count_ = 0;
  colours_.fill(0);
  for (auto& t : texts_) t.clear();
  values_.fill(0);
  flags_.fill(0);
  Text().ClearMessage();
  // Needs the cleared page, whose pen is back at the first line.
  RecordBoundary(0);
  Show();
}

void TMessageSelect::SetEntryText(std::string_view text) {
  if (count_ < kMaxEntries) texts_[Index(count_)] = std::string(text);
}

void TMessageSelect::SetEntryValue(int32_t value) {
  if (count_ < kMaxEntries) values_[Index(count_)] = value;
}

void TMessageSelect::AddEntry(uint32_t colour) {
  if (count_ >= kMaxEntries || Text().Surface().Height() < Text().PenY()) return;
  // Pending text has to be laid out before the newline, or the boundary would come from an
  // unfinished pen position.
  Text().FinishPage();
  Text().AddText("[n]");  // laid out at once: no character takes time
  colours_[Index(count_)] = colour;
  ++count_;
  RecordBoundary(count_);
}

void TMessageSelect::SetPointer(int32_t x, int32_t y) {
  pointer_x_ = x;
  pointer_y_ = y;
}

TMessageSelect::Band TMessageSelect::BandOf(int i, int32_t ox, int32_t oy) const {
  const auto& hit = Record().hit;
  const int64_t top = int64_t{Y()} + oy + Text().AreaTop();
  return {int64_t{X()} + ox + hit[0], top + boundary_y_[Index(i)], int64_t{X()} + ox + hit[2],
          top + boundary_y_[Index(i) + 1] - 1};
}

int TMessageSelect::EntryUnderPointer() const {
  if (!PointInside(pointer_x_, pointer_y_)) return -1;
  for (int i = 0; i < count_; ++i) {
    const Band b = BandOf(i, 0, 0);
    // Strict on all sides: a band from 0 to 35 takes pointer rows 1 to 34.
    if (b.left < pointer_x_ && pointer_x_ < b.right && b.top < pointer_y_ && pointer_y_ < b.bottom)
      return i;
  }
  return -1;
}

void TMessageSelect::ClickEntry(bool suppress) {
  if (suppress) return;
  const int i = EntryUnderPointer();
  if (i >= 0) flags_[Index(i)] ^= 1;
}

void TMessageSelect::Draw(int32_t bits, int32_t ox, int32_t oy) {
  TMessageLib::Draw(bits, ox, oy);
  if ((bits & Record().draw_mask) == 0 || !Visible()) return;
  auto rect = [](const Band& b) {
    return FloatRect{static_cast<float>(b.left), static_cast<float>(b.top),
                     static_cast<float>(b.right), static_cast<float>(b.bottom)};
  };
  const double z = Z();
  for (int i = 0; i < count_; ++i)
    if (colours_[Index(i)] != 0)
      renderer_.QueueFillColour(colours_[Index(i)], kBmAlpha, z + 8, rect(BandOf(i, ox, oy)));
  if (highlight_ == 0 || !PointInside(pointer_x_, pointer_y_)) return;
  for (int i = 0; i < count_; ++i) {
    const Band b = BandOf(i, ox, oy);
    if (b.left < pointer_x_ && pointer_x_ < b.right && b.top < pointer_y_ &&
        pointer_y_ < b.bottom) {
      renderer_.QueueFillColour(highlight_, kBmAlpha, z + 9, rect(b));
      break;
    }
  }
}

}  // namespace kel
