/*
 * Copies ranges out of a byte vector, refusing whole any read that runs past its end.
 */
#include "platform/movie_decoder.h"

#include <cstring>

namespace kel::platform {

bool MemoryReadableFile::ReadAt(uint64_t offset, void* dst, size_t n) {
  // Subtracting after the first test avoids the wrap that offset + n could have.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
  if (n > 0) std::memcpy(dst, bytes_.data() + offset, n);
  return true;
}

}  // namespace kel::platform
