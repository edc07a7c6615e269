// Fuzz target: the BMP reader, and the alpha-mask and drawing paths a decoded
// picture takes next, under the real limits; for some inputs once more with
// a large size written into the header (an RLE picture that ends at once is
// valid at any size within the budget).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/image_decode.h"
#include "large_sizes.h"

namespace {

void Decode(const uint8_t* data, size_t size) {
  kel::DecodedImage img = kel::DecodeBmp({data, size});
  if (!img.ok()) return;
  if (img.pixels.size() != static_cast<size_t>(img.width) * img.height) __builtin_trap();
  if (!img.indices.empty() && img.indices.size() != img.pixels.size()) __builtin_trap();
  kel::TARGB8888 pic, screen;
  pic.AssignPixels(img.width, img.height, std::move(img.pixels));
  screen.SetSize(64, 48);
  pic.DrawEx(&screen, -3.5f, 7.25f, pic.Bounds(), 2, 200, 0xFFFFFF, 0, {});
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decode(data, size);
  // Only for inputs whose last byte has its high four bits set, so that most
  // runs stay quick.
  if (size >= 26 && (data[size - 1] & 0xF0) == 0xF0) {
    std::vector<uint8_t> large(data, data + size);
    // Past the budget or the side limit (refused at once), and within it at
    // a size an RLE picture fills quickly.
    static constexpr kel::fuzz::DeclaredSize kSizes[] = {
        {16384, 16384}, {8192, 4097}, {16385, 1}, {65535, 65535},
        {2048, 2048},   {1, 16384},   {4096, 1},  {16384, 2049},
    };
    const kel::fuzz::DeclaredSize d = kSizes[data[size - 1] & 7];
    if (data[14] == 12) {  // core header: 16-bit sides
      large[18] = static_cast<uint8_t>(d.width), large[19] = static_cast<uint8_t>(d.width >> 8);
      large[20] = static_cast<uint8_t>(d.height), large[21] = static_cast<uint8_t>(d.height >> 8);
    } else {
      PutU32(large.data() + 18, d.width);
      PutU32(large.data() + 22, d.height);
    }
    Decode(large.data(), large.size());
  }
  return 0;
}
