/*
 * Converts text to and from fields whose width depends on the capacity alone, so a reader must
 * pass the writer's capacity or every later read starts at the wrong byte.
 */
#include "script/short_string.h"

#include <array>

#include "text/cp932.h"

namespace kel {

std::string_view ShortStringText(std::string_view text, size_t capacity) {
  return text.substr(0, text::CharBoundaryAtOrBefore(text, capacity));
}

void WriteShortString(MemoryStream& stream, std::string_view text, size_t capacity) {
  // The length byte counts to 255, and field has room for just that byte and 255 more.
  if (capacity > 255) capacity = 255;
  std::array<uint8_t, 256> field{};
  std::string_view kept = ShortStringText(text, capacity);
  field[0] = static_cast<uint8_t>(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) field[i + 1] = static_cast<uint8_t>(kept[i]);
  stream.Write(field.data(), capacity + 1);
}

bool ReadShortString(MemoryStream& stream, size_t capacity, std::string& text) {
  if (capacity > 255) capacity = 255;
  std::array<uint8_t, 256> field{};
  if (!stream.ReadExact(field.data(), capacity + 1)) return false;
  size_t n = field[0] < capacity ? field[0] : capacity;
  text.assign(reinterpret_cast<const char*>(field.data() + 1), n);
  return true;
}

}  // namespace kel
