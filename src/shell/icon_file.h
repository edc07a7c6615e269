// Windows icon files ("system\etc\icon.ico"): the directory of pictures,
// each a PNG or a device-independent bitmap with its transparency mask. The
// largest picture is taken (the window system scales it).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kel {

struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
  std::string error;             // empty on success
  bool ok() const { return error.empty(); }
};

// Pictures larger than 1024 per side are refused.
IconImage DecodeIcon(std::span<const uint8_t> bytes);

}  // namespace kel
