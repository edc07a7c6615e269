// Fuzz target: PNG decoding through libpng, as LoadFromStream sees it (with
// the four-byte prefix rule) and directly.
#include <cstddef>
#include <cstdint>

#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::DecodeLimits limits;
  limits.max_side = 2048;
  limits.check_crc = false;  // mutated inputs would otherwise all stop at a checksum
  kel::DecodedImage img = kel::DecodePng({data, size}, limits);
  if (img.ok() && img.pixels.size() != static_cast<size_t>(img.width) * img.height)
    __builtin_trap();
  if (size > 4) {
    img = kel::DecodePng({data + 4, size - 4}, limits);
    if (img.ok() && img.pixels.size() != static_cast<size_t>(img.width) * img.height)
      __builtin_trap();
  }
  return 0;
}
