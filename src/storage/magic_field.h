// The 16-byte magic field that opens a hash-table image and a pack footer:
// the magic text padded with NUL bytes, compared without regard to case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kel {

inline constexpr size_t kMagicFieldSize = 16;

// Writes magic (at most 16 bytes) into the field, padded with NUL bytes.
void PutMagicField(uint8_t* field, std::string_view magic);

// True when the field's text up to its first NUL (16 bytes at most) equals
// magic, ASCII letters compared without regard to case.
bool MagicFieldMatches(const uint8_t* field, std::string_view magic);

}  // namespace kel
