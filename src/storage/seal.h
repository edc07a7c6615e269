// The sealed envelope: magic, checksum and length around a payload.
#pragma once
#include <optional>

#include "storage/memory_stream.h"

namespace kel {

// Appends the sealed form of the whole of payload to dest.
void SealStream(const MemoryStream& payload, MemoryStream& dest);
// The form with absent streams: false (nothing written) when either is null.
bool SealStream(const MemoryStream* payload, MemoryStream* dest);

// Reads a sealed stream at the position of source and returns its payload,
// positioned at 0. None when the magic differs, the stored length runs past
// the bytes present, or the checksum of the payload does not match.
std::optional<MemoryStream> UnsealStream(MemoryStream& source);

}  // namespace kel
