// TMessageSelect: a message window laid out as a list of up to 128 text
// entries (the backlog's page). Each entry may have a coloured band behind
// it; the entry under the pointer gets the highlight band; a click toggles
// the flag of the entry under the pointer. Each entry carries a text and a
// number for its owner (the backlog keeps the entry's voice file there).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "graphics/message_lib.h"

namespace kel {

class TMessageSelect : public TMessageLib {
 public:
  static constexpr int kMaxEntries = 128;

  TMessageSelect(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages);

  // Empties the list and the page and shows the window; the first entry
  // starts at the pen.
  void ClearList();
  // The text and number of the entry the next AddEntry closes.
  void SetEntryText(std::string_view text);
  void SetEntryValue(int32_t value);
  // Closes the entry typed since the last one (its text laid out, then a
  // newline), with its band colour (0: none). Nothing past 128 entries or
  // once the pen is below the text area.
  void AddEntry(uint32_t colour);
  void SetHighlightColour(uint32_t argb) { highlight_ = argb; }
  void SetPointer(int32_t x, int32_t y);
  // Toggles the flag of the entry under the pointer (unless suppressed).
  void ClickEntry(bool suppress);
  // The window, then the bands behind the text and the highlight.
  void Draw(int32_t bits, int32_t ox, int32_t oy) override;

  int EntryCount() const { return count_; }
  const std::string& EntryText(int i) const { return texts_[Index(i)]; }
  int32_t EntryValue(int i) const { return values_[Index(i)]; }
  bool EntryFlag(int i) const { return flags_[Index(i)] != 0; }
  // The entry whose band strictly contains the pointer, or -1 (also when the
  // pointer is not on the list).
  int EntryUnderPointer() const;

 private:
  static size_t Index(int i) { return static_cast<size_t>(i); }
  // The band of entry i in screen coordinates at the offset.
  struct Band {
    int64_t left, top, right, bottom;
  };
  Band BandOf(int i, int32_t ox, int32_t oy) const;
  void RecordBoundary(int i);

  std::array<int32_t, kMaxEntries + 1> boundary_x_{}, boundary_y_{};
  std::array<uint32_t, kMaxEntries> colours_{};
  std::array<std::string, kMaxEntries> texts_;
  std::array<int32_t, kMaxEntries> values_{};
  std::array<uint8_t, kMaxEntries> flags_{};
  uint32_t highlight_ = 0;
  int count_ = 0;
  int32_t pointer_x_ = -10000, pointer_y_ = -10000;
};

}  // namespace kel
