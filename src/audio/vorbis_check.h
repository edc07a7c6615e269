// A trial set-up of every Vorbis stream in an Ogg file before the decoder
// library opens it. When the library cannot build a stream's codebooks it
// keeps the half-built ones and uses them at the next attempt, where a
// zeroed codebook makes it divide by zero: a damaged file could stop the
// process. Files whose streams cannot be set up are refused instead.
#pragma once
#include <cstdint>
#include <span>

namespace kel {

// False when some logical stream has three readable Vorbis headers but its
// decoder cannot be set up from them. Streams that are not Vorbis, and
// headers the library refuses on its own, are left to the library.
bool VorbisStreamsDecodable(std::span<const uint8_t> file);

}  // namespace kel
