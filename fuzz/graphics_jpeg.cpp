// Fuzz target: the JPEG marker scan and libjpeg decoding of what it finds.
#include <cstddef>
#include <cstdint>

#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::optional<kel::ByteRange> range = kel::FindJpegExtent(bytes);
  if (!range) return 0;
  if (range->begin >= range->end || range->end > size) __builtin_trap();
  kel::DecodeLimits limits;
  limits.max_side = 2048;
  kel::DecodedImage img =
      kel::DecodeJpeg(bytes.subspan(range->begin, range->end - range->begin), limits);
  if (img.ok() && img.pixels.size() != static_cast<size_t>(img.width) * img.height)
    __builtin_trap();
  return 0;
}
