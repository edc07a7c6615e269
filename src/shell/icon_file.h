// Windows icon files ("system\etc\icon.ico"): the directory of pictures,
// each a PNG or a device-independent bitmap with its transparency mask. The
// largest picture is taken (the window system scales it).
#pragma once
#include <cstdint>
#include <span>

#include "graphics/image_decode.h"

namespace kel {

// The picture in 0xAARRGGBB words (no palette indices), or the error.
// Pictures larger than 1024 per side are refused.
DecodedImage DecodeIcon(std::span<const uint8_t> bytes);

}  // namespace kel
