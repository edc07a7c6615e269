/*
 * Turns the bytes of an icon file into one decoded picture. DecodeIcon chooses the best directory
 * entry that lies within the file and passes its bytes to the PNG decoder or to DecodeDib, which
 * rebuilds a BMP file for the BMP decoder and then applies the mask. Failures travel back as a
 * DecodedImage whose error text is set.
 */
#include "shell/icon_file.h"

#include <cstring>

namespace kel {

namespace {

// Holds for both kinds of picture: DecodeDib compares the header's sides with it, and PNG pictures
// get it through DecodeLimits.
constexpr int kMaxIconSide = 1024;

// Low byte first, here and in U32. Neither knows where the data ends, so callers check the length
// beforehand.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (8 * i));
}

DecodedImage Fail(const char* why) {
  DecodedImage r;
  r.error = why;
  return r;
}

// A bitmap entry: the colour picture of height h followed by the 1-bit mask
// (1 = transparent). The picture is decoded as a BMP file of the picture
// alone; the mask then sets the alpha of pictures that carry none.
DecodedImage DecodeDib(std::span<const uint8_t> dib) {
  if (dib.size() < 40) return Fail("icon bitmap header cut short");
  const uint32_t headerSize = U32(dib.data());
  if (headerSize < 40 || headerSize > dib.size()) return Fail("icon bitmap header damaged");
  const int32_t w = static_cast<int32_t>(U32(dib.data() + 4));
  const int32_t h2 = static_cast<int32_t>(U32(dib.data() + 8));
  const uint16_t bpp = U16(dib.data() + 14);
  const uint32_t compression = U32(dib.data() + 16);
  uint32_t colours = U32(dib.data() + 32);
  // The stored height counts picture and mask together: a 32 by 32 icon says 64. A value of 1
  // would leave no picture row after halving.
  if (w <= 0 || h2 <= 1 || w > kMaxIconSide || h2 / 2 > kMaxIconSide)
    return Fail("icon bitmap size out of range");
  if (compression != 0 && compression != 3) return Fail("icon bitmap compression not supported");
  const int h = h2 / 2;
  // Zero stands for the full palette: 4 bits give 16 colours, which take 64 bytes.
  if (bpp <= 8 && colours == 0) colours = 1u << bpp;
  const uint64_t paletteBytes =
      bpp <= 8 ? uint64_t{colours} * 4 : (compression == 3 && headerSize < 52 ? 12 : 0);
  // Rows are padded to whole 4-byte units: 17 pixels of 4 bits are 68 bits and take 12 bytes, and
  // their mask row takes 4.
  const uint64_t stride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
  const uint64_t maskStride = (static_cast<uint64_t>(w) + 31) / 32 * 4;
  const uint64_t pixelsAt = headerSize + paletteBytes;
  const uint64_t maskAt = pixelsAt + stride * static_cast<uint64_t>(h);
  if (pixelsAt > dib.size() || maskAt > dib.size()) return Fail("icon bitmap cut short");
  // A mask that is cut short is no error; the picture is then opaque unless it has alpha of its
  // own.
  const bool haveMask = maskAt + maskStride * static_cast<uint64_t>(h) <= dib.size();

  // The same bytes as a BMP file whose height is the picture's.
  std::vector<uint8_t> bmp(14 + static_cast<size_t>(maskAt));
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  // Counted from the start of the file, so the 14 bytes in front are added: a 40-byte header with
  // a 64-byte palette puts the pixels at 118.
  Put32(bmp, 10, static_cast<uint32_t>(14 + pixelsAt));
  std::memcpy(bmp.data() + 14, dib.data(), static_cast<size_t>(maskAt));
  // The copied bytes stop before the mask, so the doubled height would promise rows that are not
  // there.
  Put32(bmp, 14 + 8, static_cast<uint32_t>(h));
  Put32(bmp, 14 + 20, 0);  // image size: computed
  DecodedImage out = DecodeBmp(bmp);
  if (!out.ok()) return Fail("icon bitmap damaged");
  out.indices.clear();  // of no use to an icon
  // Alpha that is zero in every pixel counts as none; taken as it stands, it would make the whole
  // icon invisible.
  bool anyAlpha = false;
  if (bpp == 32)
    for (uint32_t p : out.pixels) anyAlpha = anyAlpha || (p >> 24) != 0;
  if (anyAlpha) return out;
  for (int y = 0; y < h; ++y) {
    // Bottom-up rows, like the picture.
    const uint8_t* row =
        haveMask ? dib.data() + maskAt + maskStride * static_cast<uint64_t>(h - 1 - y) : nullptr;
    for (int x = 0; x < w; ++x) {
      uint32_t& p =
          out.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      const bool transparent = row && ((row[x >> 3] >> (7 - (x & 7))) & 1);
      p = transparent ? 0 : (p | 0xFF000000u);
    }
  }
  return out;
}

}  // namespace

DecodedImage DecodeIcon(std::span<const uint8_t> bytes) {
  if (bytes.size() < 6 || U16(bytes.data()) != 0 ||
      (U16(bytes.data() + 2) != 1 && U16(bytes.data() + 2) != 2))
    return Fail("not an icon file");
  const int count = U16(bytes.data() + 4);
  if (count == 0) return Fail("the icon file holds no picture");
  if (6 + static_cast<uint64_t>(count) * 16 > bytes.size()) return Fail("icon directory cut short");
  // The largest picture, and of those the deepest.
  int best = -1;
  uint64_t bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + 6 + i * 16;
    // A side is stored in one byte, where 0 means 256.
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // Area outweighs depth, since one more pixel adds 64: 48 by 48 at 4 bits scores 147460, 32 by
    // 32 at 32 bits only 65568.
    const uint64_t score = static_cast<uint64_t>(w) * h * 64 + U16(e + 6);
    const uint32_t size = U32(e + 8), offset = U32(e + 12);
    // The offset is tested first, so the subtraction cannot wrap. An entry outside the file is
    // passed over, and a smaller one may still win.
    if (offset >= bytes.size() || size > bytes.size() - offset || size == 0) continue;
    // Between equal scores the earlier entry stays.
    if (best < 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (best < 0) return Fail("no icon picture lies within the file");
  const uint8_t* e = bytes.data() + 6 + best * 16;
  const std::span<const uint8_t> image = bytes.subspan(U32(e + 12), U32(e + 8));
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) {
    DecodeLimits limits;
    limits.max_side = kMaxIconSide;
    DecodedImage png = DecodePng(image, limits);
    if (!png.ok()) return Fail("icon picture damaged");
    return png;
  }
  return DecodeDib(image);
}

}  // namespace kel
