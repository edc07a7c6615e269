/*
 * Builds icon files byte by byte in memory and checks what DecodeIcon makes of them. Dib writes
 * one bitmap picture, Ico puts the directory in front of one or more pictures, and Decode hands
 * the bytes to the decoder. The good files check which picture is chosen and where its
 * transparency comes from. The damaged ones are made from a good file by changing or cutting bytes
 * at fixed offsets, so the layout written by Dib and Ico must stay in step with those offsets.
 */
#include "shell/icon_file.h"

#include <gtest/gtest.h>

#include "fixtures/bmp_writer.h"
#include "fixtures/png_writer.h"

namespace kel {
namespace {

using test::AppendU16;
using test::AppendU32;

// An icon bitmap: header with doubled height, bottom-up colour rows, then
// the 1-bit mask (1 = transparent).
std::string Dib(int w, int h, int bpp, const std::vector<uint32_t>& argb,
                const std::vector<bool>& transparent) {
  std::string d;
  AppendU32(d, 40);
  AppendU32(d, static_cast<uint32_t>(w));
  // The height counts the colour rows and the mask rows together, so a picture 2 high is written
  // as 4.
  AppendU32(d, static_cast<uint32_t>(2 * h));
  AppendU16(d, 1);
  AppendU16(d, static_cast<uint16_t>(bpp));
  // Six zero fields of 4 bytes fill the header up to the 40 bytes stated in its first field.
  for (int i = 0; i < 6; ++i) AppendU32(d, 0);
  // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits are 6 bytes, and (48 + 31) / 32
  // * 4 gives 8.
  const int stride = (w * bpp + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y * w + x)];
      row += static_cast<char>(p & 0xFF);
      row += static_cast<char>((p >> 8) & 0xFF);
      row += static_cast<char>((p >> 16) & 0xFF);
      if (bpp == 32) row += static_cast<char>(p >> 24);
    }
    row.resize(static_cast<size_t>(stride), '\0');
    d += row;
  }
  // Mask rows are padded the same way at one bit a pixel, so a width of 2 still takes 4 bytes.
  const int maskStride = (w + 31) / 32 * 4;
  for (int y = h - 1; y >= 0; --y) {
    std::string row(static_cast<size_t>(maskStride), '\0');
    for (int x = 0; x < w; ++x)
      if (transparent[static_cast<size_t>(y * w + x)])
        row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    d += row;
  }
  return d;
}

std::string Ico(const std::vector<std::pair<int, std::string>>& images) {
  std::string f;
  AppendU16(f, 0);
  AppendU16(f, 1);
  AppendU16(f, static_cast<uint16_t>(images.size()));
  // The pictures follow the 6-byte header and all the 16-byte entries; with one picture the first
  // offset is 22.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const auto& [side, bytes] : images) {
    // The side has a single byte in the entry, where 0 stands for 256.
    f += static_cast<char>(side >= 256 ? 0 : side);
    f += static_cast<char>(side >= 256 ? 0 : side);
    f += '\0';
    f += '\0';
    AppendU16(f, 1);
    AppendU16(f, 32);
    AppendU32(f, static_cast<uint32_t>(bytes.size()));
    AppendU32(f, offset);
    offset += static_cast<uint32_t>(bytes.size());
  }
  for (const auto& [side, bytes] : images) f += bytes;
  return f;
}

DecodedImage Decode(const std::string& s) {
  return DecodeIcon({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

TEST(IconFile, TheLargestPictureWithItsTransparency) {
  // A 2×2 24-bit picture whose mask makes its top right pixel transparent,
  // beside a 4×4 32-bit one with its own alpha.
  const std::string small =
      Dib(2, 2, 24, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}, {false, true, false, false});
  std::vector<uint32_t> big(16, 0x80102030);
  big[5] = 0xFFFFFFFF;
  const std::string large = Dib(4, 4, 32, big, std::vector<bool>(16, false));
  DecodedImage a = Decode(Ico({{2, small}}));
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.width, 2);
  // Rows come back top down, so the masked top right pixel is index 1; it turns into 0, colour
  // included.
  EXPECT_EQ(a.pixels, std::vector<uint32_t>({0xFF112233, 0, 0xFF778899, 0xFFAABBCC}));
  DecodedImage b = Decode(Ico({{2, small}, {4, large}}));
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(b.width, 4);
  EXPECT_EQ(b.pixels[5], 0xFFFFFFFFu);
  EXPECT_EQ(b.pixels[0], 0x80102030u);  // its own alpha, the mask aside
}

TEST(IconFile, PngPictures) {
  const std::vector<uint32_t> px = {0xFF0000FF, 0x00000000, 0x80FF0000, 0xFF00FF00};
  DecodedImage a = Decode(Ico({{2, test::WritePng(2, 2, px)}}));
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.pixels, px);
}

TEST(IconFile, DamagedFilesAreRefused) {
  const std::string good =
      Ico({{2, Dib(2, 2, 24, std::vector<uint32_t>(4, 0xFF000000), std::vector<bool>(4, false))}});
  // The first 4 bytes are kept and the count after them becomes 0.
  std::string noPictures = good.substr(0, 4) + std::string("\0\0", 2);
  std::string outside = good;
  // Byte 18 is the low byte of the offset, which goes from 22 to 127 while the file has only 86
  // bytes.
  outside[6 + 12] = '\x7F';  // the picture's offset beyond the file
  std::string huge = good;
  // The bitmap starts at 22 and its width 4 bytes later; the two bytes make it 0x7FFF, or 32767.
  huge[22 + 4] = '\xFF';  // width far beyond the limit
  huge[22 + 5] = '\x7F';
  // Cutting 30 of the 86 bytes leaves 34 of the bitmap, so the file ends inside its 40-byte
  // header.
  for (const std::string& bad : {std::string(), std::string("\0\0\1\0", 4), noPictures, outside,
                                 huge, good.substr(0, good.size() - 30)}) {
    DecodedImage r = Decode(bad);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.pixels.empty());
  }
}

}  // namespace
}  // namespace kel
