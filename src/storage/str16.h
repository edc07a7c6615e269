// Str16 strings: an unsigned 16-bit byte count, then the bytes (CP932, no
// terminator).
#pragma once
#include <string>
#include <string_view>

#include "storage/memory_stream.h"

namespace kel {

// The longest text a Str16 string holds.
inline constexpr size_t kStr16MaxBytes = 65535;

// Appends text at the stream position. A text longer than 65535 bytes is cut
// there, on a character boundary, so the stored length is never wrapped.
void WriteStr16(MemoryStream& stream, std::string_view text);

// Reads a Str16 string at the stream position. Raises StorageError when the
// stream holds fewer bytes than the count says (the position is unchanged).
std::string ReadStr16(MemoryStream& stream);

// The same without raising: false (position unchanged) on short data.
bool TryReadStr16(MemoryStream& stream, std::string& text);

}  // namespace kel
