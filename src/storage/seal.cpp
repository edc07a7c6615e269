/*
 * Frames a payload as magic, checksum and length followed by its bytes, and takes such a frame
 * apart again. Opening either consumes the whole frame or rewinds source to where it began, so a
 * caller can try something else there.
 */
#include "storage/seal.h"

#include <vector>

#include "storage/codec_constants.h"
#include "storage/scramble.h"

namespace kel {

void SealStream(const MemoryStream& payload, MemoryStream& dest) {
  dest.WriteLE(codec::kSealMagic);
  dest.WriteLE(BlockChecksum(payload.Data(), payload.Size()));
  dest.WriteLE(static_cast<uint32_t>(payload.Size()));
  dest.Write(payload.Data(), payload.Size());
}

bool SealStream(const MemoryStream* payload, MemoryStream* dest) {
  if (!payload || !dest) return false;
  SealStream(*payload, *dest);
  return true;
}

std::optional<MemoryStream> UnsealStream(MemoryStream& source) {
  const size_t start = source.Position();
  uint32_t magic = 0, sum = 0, length = 0;
  // The length is checked against the bytes left before the checksum reads them, which keeps p +
  // length inside the buffer.
  if (!source.ReadLE(magic) || magic != codec::kSealMagic || !source.ReadLE(sum) ||
      !source.ReadLE(length) || length > source.Remaining()) {
    source.Seek(start);
    return std::nullopt;
  }
  const uint8_t* p = source.Data() + source.Position();
  if (BlockChecksum(p, length) != sum) {
    source.Seek(start);
    return std::nullopt;
  }
  MemoryStream out(std::vector<uint8_t>(p, p + length));
  source.Seek(source.Position() + length);
  return out;
}

}  // namespace kel
