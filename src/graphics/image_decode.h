// Decoders of the picture formats. Each takes bytes and returns a small result
// type: the picture in 0xAARRGGBB words, or a short error text. None of them
// ends the process or reads outside the bytes given; pictures larger than the
// limit per side, and any offset, stride, palette or run that does not fit the
// bytes present, are decode failures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kel {

inline constexpr int kMaxImageSide = 16384;

struct DecodeLimits {
  int max_side = kMaxImageSide;
  // PNG chunk checksums; fuzzing turns them off to reach the decoder itself.
  bool check_crc = true;
};

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height, top row first
  // 8-bit palette BMPs only: the palette index of every pixel (alpha masks).
  std::vector<uint8_t> indices;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Windows BMP: core and info headers (up to version 5), 1, 4, 8, 16, 24 and
// 32 bits, bit fields, RLE4 and RLE8, bottom-up and top-down. A 32-bit picture
// keeps its fourth bytes as alpha; every other depth is opaque.
DecodedImage DecodeBmp(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

// PNG through libpng: every colour type and depth, converted to 8-bit ARGB;
// pictures without an alpha channel (or transparency chunk) are opaque.
DecodedImage DecodePng(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

// JPEG through libjpeg, from the start marker through the end marker; opaque.
DecodedImage DecodeJpeg(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

// Where the JPEG picture lies in bytes: the first FF D8 FF starts it; from
// there the segments are skipped by their lengths up to the scan, and the
// entropy-coded data is searched for the end marker FF D9 (so an end marker
// inside an embedded thumbnail does not cut the picture short). [begin, end)
// includes both markers; none when either marker is missing.
struct ByteRange {
  size_t begin = 0;
  size_t end = 0;
};
std::optional<ByteRange> FindJpegExtent(std::span<const uint8_t> bytes);

}  // namespace kel
