/*
 * Stores and loads length-prefixed strings; the output text is touched only once all its bytes are
 * known to be present.
 */
#include "storage/str16.h"

#include <cstdint>

#include "storage/storage_error.h"
#include "text/cp932.h"

namespace kel {

void WriteStr16(MemoryStream& stream, std::string_view text) {
  // Cutting before the cast keeps n within 16 bits; a double-byte character straddling the limit
  // is dropped whole.
  size_t n = text::CharBoundaryAtOrBefore(text, kStr16MaxBytes);
  stream.WriteLE(static_cast<uint16_t>(n));
  stream.Write(text.data(), n);
}

bool TryReadStr16(MemoryStream& stream, std::string& text) {
  size_t start = stream.Position();
  uint16_t n = 0;
  if (!stream.ReadLE(n)) return false;
  if (n > stream.Remaining()) {
    stream.Seek(start);
    return false;
  }
  text.resize(n);
  stream.Read(text.data(), n);
  return true;
}

std::string ReadStr16(MemoryStream& stream) {
  std::string text;
  if (!TryReadStr16(stream, text)) throw StorageError("Str16: truncated string");
  return text;
}

}  // namespace kel
