// Decoders of the picture formats. Each takes bytes and returns a small result
// type: the picture in 0xAARRGGBB words, or a short error text. None of them
// ends the process or reads outside the bytes given; pictures larger than the
// limit per side or the pixel budget, pictures that declare more pixels than
// the bytes present can describe, and any offset, stride, palette or run that
// does not fit the bytes present, are decode failures. All of that is checked
// before the picture's memory is taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kel {

inline constexpr int kMaxImageSide = 16384;
// Most pixels of one picture: 128 MiB of ARGB words (8192 x 4096, or a
// 16384-pixel strip 2048 high).
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 25;

struct DecodeLimits {
  int max_side = kMaxImageSide;
  int64_t max_pixels = kMaxImagePixels;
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
// Deflate packs at most 1032 bytes into one, so a file whose rows need more
// than 1032 times its size is refused before they are read.
DecodedImage DecodePng(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

// JPEG through libjpeg, from the start marker through the end marker; opaque.
// A Huffman-coded picture spends at least one bit on every 8 x 8 block of the
// component with the fewest, so a file shorter than that is refused (libjpeg
// would fill the missing rows with grey); a progressive file must begin its
// components with their first DC scans, as the format requires.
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
