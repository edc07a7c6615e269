/*
 * Holds the string and version steps of the record serializer. A short string takes capacity + 1
 * bytes in both directions whatever its text, so the fields after it keep their place; a 16-bit
 * string takes only what it needs.
 */
#include "storage/record_io.h"

#include <array>

#include "storage/str16.h"
#include "text/cp932.h"

namespace kel {

std::string_view ShortStringText(std::string_view text, size_t capacity) {
  return text.substr(0, text::CharBoundaryAtOrBefore(text, capacity));
}

void RecordWriter::ShortString(std::string_view text, size_t capacity, Overlong) {
  if (capacity > kShortStringMaxCapacity) capacity = kShortStringMaxCapacity;
  std::array<uint8_t, kShortStringMaxCapacity + 1> field{};
  const std::string_view kept = ShortStringText(text, capacity);
  field[0] = static_cast<uint8_t>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) field[i + 1] = static_cast<uint8_t>(kept[i]);
  // "abc" at capacity 127 writes 128 bytes: the length 3, the text and 124 zeros.
  out_.Write(field.data(), capacity + 1);
}

void RecordWriter::Str16(std::string_view text) { WriteStr16(out_, text); }

void RecordReader::ShortString(std::string& text, size_t capacity, Overlong overlong) {
  if (capacity > kShortStringMaxCapacity) capacity = kShortStringMaxCapacity;
  std::array<uint8_t, kShortStringMaxCapacity + 1> field{};
  Bytes(field.data(), capacity + 1);
  // On short data, text keeps its old value.
  if (!Ok()) return;
  size_t n = field[0];
  if (n > capacity) {
    if (overlong == Overlong::kRefuse) return Fail("text longer than its field");
    n = capacity;
  }
  text.assign(reinterpret_cast<const char*>(field.data() + 1), n);
}

void RecordReader::Str16(std::string& text) {
  if (Ok() && !TryReadStr16(in_, text)) Fail(kCutShort);
}

uint16_t RecordReader::Version(uint16_t current) {
  uint16_t v = 0;
  Field(v);
  if (!Ok()) return 0;
  // With current 2, versions 1 and 2 pass; 0 and 3 stop the reader.
  if (v == 0 || v > current) {
    Fail("unknown record version");
    return 0;
  }
  return v;
}

}  // namespace kel
