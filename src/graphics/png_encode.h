// PNG encoding of surfaces (libpng), for frame dumps and thumbnails.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/argb8888.h"

namespace kel {

// 8-bit RGBA, or RGB when keep_alpha is false. Empty for an empty surface or
// when libpng fails.
std::vector<uint8_t> EncodePngPixels(int width, int height, const uint32_t* pixels,
                                     bool keep_alpha);
std::vector<uint8_t> EncodePng(const TARGB8888& surface, bool keep_alpha = true);

}  // namespace kel
