// Fuzz target: the JPEG marker scan and libjpeg decoding of what it finds,
// and once more with a large size written into the frame header, under the
// real limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image_decode.h"
#include "large_sizes.h"

namespace {

void Decode(std::span<const uint8_t> bytes) {
  std::optional<kel::ByteRange> range = kel::FindJpegExtent(bytes);
  if (!range) return;
  if (range->begin >= range->end || range->end > bytes.size()) __builtin_trap();
  kel::DecodedImage img = kel::DecodeJpeg(bytes.subspan(range->begin, range->end - range->begin));
  if (img.ok() && img.pixels.size() != static_cast<size_t>(img.width) * img.height)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decode({data, size});
  // The first frame header (baseline, extended or progressive): FF C0..C2,
  // length, precision, height, width.
  for (size_t i = 0; i + 9 <= size; ++i) {
    if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xC2) continue;
    std::vector<uint8_t> large(data, data + size);
    const kel::fuzz::DeclaredSize d = kel::fuzz::LargeSizeFor(data, size);
    large[i + 5] = static_cast<uint8_t>(d.height >> 8), large[i + 6] = static_cast<uint8_t>(d.height);
    large[i + 7] = static_cast<uint8_t>(d.width >> 8), large[i + 8] = static_cast<uint8_t>(d.width);
    Decode(large);
    break;
  }
  return 0;
}
