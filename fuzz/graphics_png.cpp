// Fuzz target: PNG decoding through libpng, as LoadFromStream sees it (with
// the four-byte prefix rule) and directly, and once more with a large size
// written into the header, under the real limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/image_decode.h"
#include "large_sizes.h"

namespace {

void Decode(const uint8_t* data, size_t size) {
  kel::DecodeLimits limits;
  limits.check_crc = false;  // mutated inputs would otherwise all stop at a checksum
  kel::DecodedImage img = kel::DecodePng({data, size}, limits);
  if (img.ok() && img.pixels.size() != static_cast<size_t>(img.width) * img.height)
    __builtin_trap();
}

void PutU32BigEndian(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decode(data, size);
  if (size > 4) Decode(data + 4, size - 4);
  if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    std::vector<uint8_t> large(data, data + size);
    const kel::fuzz::DeclaredSize d = kel::fuzz::LargeSizeFor(data, size);
    PutU32BigEndian(large.data() + 16, d.width);
    PutU32BigEndian(large.data() + 20, d.height);
    Decode(large.data(), large.size());
  }
  return 0;
}
