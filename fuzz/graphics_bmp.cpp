// Fuzz target: the BMP reader, and the alpha-mask and drawing paths a decoded
// picture takes next.
#include <cstddef>
#include <cstdint>

#include "graphics/argb8888.h"
#include "graphics/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::DecodeLimits limits;
  limits.max_side = 2048;  // the full cap would only test the allocator
  kel::DecodedImage img = kel::DecodeBmp({data, size}, limits);
  if (!img.ok()) return 0;
  if (img.pixels.size() != static_cast<size_t>(img.width) * img.height) __builtin_trap();
  if (!img.indices.empty() && img.indices.size() != img.pixels.size()) __builtin_trap();
  kel::TARGB8888 pic, screen;
  pic.AssignPixels(img.width, img.height, std::move(img.pixels));
  screen.SetSize(64, 48);
  pic.DrawEx(&screen, -3.5f, 7.25f, pic.Bounds(), 2, 200, 0xFFFFFF, 0, {});
  return 0;
}
