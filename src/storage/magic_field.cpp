/*
 * Fills and tests a fixed 16-byte tag; a magic of exactly 16 bytes leaves no NUL, so the scan also
 * stops at the field's size.
 */
#include "storage/magic_field.h"

#include <algorithm>
#include <cstring>

#include "text/cp932.h"

namespace kel {

void PutMagicField(uint8_t* field, std::string_view magic) {
  std::memset(field, 0, kMagicFieldSize);
  std::memcpy(field, magic.data(), std::min(magic.size(), kMagicFieldSize));
}

bool MagicFieldMatches(const uint8_t* field, std::string_view magic) {
  size_t n = 0;
  while (n < kMagicFieldSize && field[n] != 0) ++n;
  return text::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(field), n), magic);
}

}  // namespace kel
