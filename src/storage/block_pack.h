// The block compressor: byte pair encoding in blocks of at most 8192 input
// bytes, behind a 12-byte header (magic, flags, unpacked length).
#pragma once
#include <optional>
#include <span>

#include "storage/memory_stream.h"

namespace kel {

// Packs the whole content of source (read from its start); the result is
// positioned at 0. Source is consumed.
MemoryStream BlockPack(MemoryStream source);
MemoryStream BlockPack(std::span<const uint8_t> source);

// Unpacks a packed stream (or its legacy form, whose first word is the
// unpacked length and whose block lengths are 32-bit) that fills source from
// its start. The result holds exactly the declared length, positioned at 0.
// None when the declared length is above 64 MiB, or when the stream is
// damaged: a pair table that runs past code 256 or past the input, a block
// longer than the bytes present, pair codes that refer back to themselves (a
// cycle), or blocks that end before the declared length is filled.
std::optional<MemoryStream> BlockUnpack(MemoryStream source);
std::optional<MemoryStream> BlockUnpack(std::span<const uint8_t> source);

}  // namespace kel
