// Decoding BMP, PNG and JPEG pictures written by the fixture writers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "fixtures/bmp_writer.h"
#include "fixtures/jpeg_writer.h"
#include "fixtures/png_writer.h"
#include "graphics/argb8888.h"
#include "graphics/image_decode.h"
#include "graphics/image_error.h"
#include "graphics/png_encode.h"
#include "surface_helpers.h"
#include "text/cp932.h"

namespace kel {
namespace {

using namespace std::string_literals;

using test::BmpOptions;
using test::Hex;
using test::PngOptions;

constexpr int kW = 5, kH = 3;

// A 5 x 3 picture of palette indices 0-3 and the palette they refer to.
const std::vector<uint32_t> kIndices = {0, 1, 2, 3, 0,  //
                                        1, 1, 3, 3, 2,  //
                                        2, 0, 0, 0, 1};
const std::vector<uint32_t> kPalette = {0x000000, 0xFFFFFF, 0x84FF00, 0x0000FF};

std::vector<uint32_t> Colours(uint32_t alpha = 0xFF000000) {
  std::vector<uint32_t> px;
  for (uint32_t i : kIndices) px.push_back(alpha | kPalette[i]);
  return px;
}

// Loading bytes as kind throws the kind's failure message and leaves the
// surface empty.
void ExpectLoadFails(const std::string& bytes, const char* kind) {
  TARGB8888 s;
  MemoryStream m(bytes);
  try {
    s.LoadFromStream(&m, kind);
    ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.what(), kind + text::Utf8ToCp932("の読み込みに失敗しました"));
  }
  EXPECT_TRUE(s.Empty());
}

std::vector<uint32_t> Load(const std::string& bytes, const char* kind) {
  TARGB8888 s;
  MemoryStream m(bytes);
  s.LoadFromStream(&m, kind);
  return std::vector<uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height());
}

TEST(BmpDecode, EveryDepthAndLayoutGivesThePicture) {
  std::vector<uint32_t> pal16(kPalette);
  pal16.resize(16, 0);
  std::vector<uint32_t> pal256(kPalette);
  pal256.resize(256, 0x123456);
  struct Case {
    const char* name;
    BmpOptions o;
    bool indexed;
  };
  auto opt = [](int bits, int compression = 0) {
    BmpOptions o;
    o.bits = bits;
    o.compression = compression;
    return o;
  };
  std::vector<Case> cases = {
      {"1 bit", opt(1), true},      {"4 bits", opt(4), true},     {"8 bits", opt(8), true},
      {"RLE4", opt(4, 2), true},    {"RLE8", opt(8, 1), true},    {"16 bits 5-5-5", opt(16), false},
      {"24 bits", opt(24), false},  {"32 bits", opt(32), false},  {"32-bit fields", opt(32, 3), false},
  };
  cases[0].o.palette = {0x000000, 0xFFFFFF};
  for (int i : {1, 3}) cases[i].o.palette = pal16;
  for (int i : {2, 4}) cases[i].o.palette = kPalette;
  Case top{"top-down 24 bits", opt(24), false};
  top.o.top_down = true;
  cases.push_back(top);
  Case core{"core header 8 bits", opt(8), true};
  core.o.header = BmpOptions::Header::kCore;
  core.o.palette = pal256;
  cases.push_back(core);
  Case v5{"version 5 header, 16-bit fields with alpha", opt(16, 3), false};
  v5.o.header = BmpOptions::Header::kV5;
  v5.o.masks[0] = 0x0F00, v5.o.masks[1] = 0x00F0, v5.o.masks[2] = 0x000F, v5.o.masks[3] = 0xF000;
  cases.push_back(v5);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> in = c.indexed ? kIndices : Colours();
    std::vector<uint32_t> want = Colours();
    if (c.name == std::string("1 bit")) {
      for (auto& i : in) i &= 1;
      for (size_t k = 0; k < in.size(); ++k) want[k] = in[k] ? 0xFFFFFFFF : 0xFF000000;
    }
    if (c.o.masks[3]) {
      // 4-bit fields: 0x84 keeps its top nibble 8, read back as 8 * 17.
      for (auto& p : want)
        if ((p & 0xFF0000) == 0x840000) p = (p & 0xFF00FFFF) | 0x880000;
    }
    EXPECT_EQ(Load(test::WriteBmp(kW, kH, in, c.o), ".BMP"), want);
  }
}

TEST(BmpDecode, AlphaOfThirtyTwoBitsIsKept) {
  // Fourth bytes all 0: fully transparent; the colour survives.
  auto px = Colours(0);
  TARGB8888 s;
  MemoryStream m(test::WriteBmp(kW, kH, px, test::BmpBits(32)));
  s.LoadFromStream(&m, ".bmp");
  EXPECT_EQ(Hex(s.Pixel(2, 0)), "0084FF00");
  EXPECT_TRUE(s.HasTransparency());
  MemoryStream m24(test::WriteBmp(kW, kH, Colours(), test::BmpBits(24)));
  s.LoadFromStream(&m24, ".bmp");
  EXPECT_FALSE(s.HasTransparency());
}

TEST(BmpDecode, DamagedFilesAreDecodeFailures) {
  const std::string good = test::WriteBmp(kW, kH, Colours(), test::BmpBits(24));
  const std::string pal8 = test::WriteBmp(kW, kH, kIndices, test::BmpBits(8, 0, kPalette));
  const std::string rle = test::WriteBmp(kW, kH, kIndices, test::BmpBits(8, 1, kPalette));
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated pixel data", good.substr(0, good.size() - 10)});
  std::string big = good;
  test::PatchU32(big, 18, 20000);
  cases.push_back({"wider than 16384", big});
  std::string tall = good;
  test::PatchU32(tall, 22, static_cast<uint32_t>(-20000));
  cases.push_back({"taller than 16384 (top-down)", tall});
  std::string zero = good;
  test::PatchU32(zero, 22, 0);
  cases.push_back({"height 0", zero});
  std::string off = good;
  test::PatchU32(off, 10, 0x7FFFFFF0);
  cases.push_back({"pixel offset beyond the file", off});
  std::string pal = pal8;
  test::PatchU32(pal, 46, 256);
  cases.push_back({"palette beyond the file", pal.substr(0, 14 + 40 + 64)});
  // An absolute run of 200 pixels with only a few bytes behind it.
  std::string run = rle.substr(0, 14 + 40 + 16) + std::string("\0\xC8\x01\x02", 4);
  cases.push_back({"RLE run beyond the data", run});
  std::string comp = good;
  test::PatchU32(comp, 30, 4);
  cases.push_back({"JPEG inside BMP", comp});
  cases.push_back({"not a BMP", "PNG is not a bitmap"});
  cases.push_back({"header size beyond the file", good.substr(0, 30)});

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectLoadFails(c.bytes, ".bmp");
  }
}

TEST(BmpDecode, AlphaMaskTakesThePaletteIndexOrTheGreyLevel) {
  TARGB8888 s;
  test::MakeSurface(s, 4, 4, 0xFF102030);
  std::vector<uint32_t> grey(256);
  for (int i = 0; i < 256; ++i) grey[i] = 0x010101u * ((i * 7) & 0xFF);  // palette != index
  MemoryStream m(test::WriteBmp(3, 2, {10, 20, 30, 40, 50, 60}, test::BmpBits(8, 0, grey)));
  s.LoadAlphaMask(&m);
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "0A102030");
  EXPECT_EQ(Hex(s.Pixel(2, 1)), "3C102030");
  EXPECT_EQ(Hex(s.Pixel(3, 0)), "FF102030");  // outside the mask
  EXPECT_TRUE(s.HasTransparency());
  MemoryStream m24(test::WriteBmp(1, 1, {0xFF808080}, test::BmpBits(24)));
  s.LoadAlphaMask(&m24);
  EXPECT_EQ(Hex(s.Pixel(0, 0)), "80102030");
}

TEST(PngDecode, EveryColourTypeAndDepthGivesThePicture) {
  using C = PngOptions::Colour;
  // Grey levels that survive every depth: 0 and 255, and 0x88 at 4 bits and more.
  const std::vector<uint32_t> grey2 = {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF,
                                       0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF};
  auto grey_argb = [&](uint32_t alpha_bits) {
    std::vector<uint32_t> v;
    for (uint32_t g : grey2) v.push_back(alpha_bits | g * 0x010101u);
    return v;
  };
  std::vector<uint32_t> translucent = Colours(0x80000000);
  struct Case {
    const char* name;
    PngOptions o;
    std::vector<uint32_t> in, want;
  };
  std::vector<Case> cases = {
      {"RGBA 8", {C::kRgba, 8}, translucent, translucent},
      {"RGB 8 is opaque", {C::kRgb, 8}, translucent, Colours()},
      {"RGBA 16", {C::kRgba, 16}, translucent, translucent},
      {"grey 1", {C::kGray, 1}, grey2, grey_argb(0xFF000000)},
      {"grey 2", {C::kGray, 2}, grey2, grey_argb(0xFF000000)},
      {"grey 4", {C::kGray, 4}, grey2, grey_argb(0xFF000000)},
      {"grey 8", {C::kGray, 8}, grey2, grey_argb(0xFF000000)},
      {"grey 16", {C::kGray, 16}, grey2, grey_argb(0xFF000000)},
      {"grey and alpha", {C::kGrayAlpha, 8}, grey_argb(0x40000000), grey_argb(0x40000000)},
      {"interlaced", {C::kRgba, 8, true}, translucent, translucent},
  };
  PngOptions pal{C::kPalette, 4};
  pal.palette = {0xFF000000, 0x00FFFFFF, 0x8084FF00, 0xFF0000FF};
  std::vector<uint32_t> pal_want;
  for (uint32_t i : kIndices) pal_want.push_back(pal.palette[i]);
  cases.push_back({"palette with transparency", pal, kIndices, pal_want});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(test::WritePng(kW, kH, c.in, c.o), ".png"), c.want);
  }
}

TEST(PngDecode, PrefixDamageAndSize) {
  const std::string png = test::WritePng(kW, kH, Colours(), {});
  // Exactly four foreign bytes in front are skipped.
  EXPECT_EQ(Load("JUNK" + png, ".png"), Colours());
  const std::string big = test::WritePng(20000, 1, std::vector<uint32_t>(20000, 0),
                                         {PngOptions::Colour::kGray, 1});
  std::string bad_crc = png;
  bad_crc[30] ^= 0x55;  // inside the IHDR chunk
  const std::string cases[] = {png.substr(0, png.size() - 30), "JUNKJUNK" + png, big, bad_crc,
                               png.substr(0, 8)};
  for (const auto& bytes : cases) ExpectLoadFails(bytes, ".png");
}

TEST(PngEncode, RoundTripsThroughTheDecoder) {
  TARGB8888 s;
  s.AssignPixels(kW, kH, Colours(0x7F000000));
  std::vector<uint8_t> png = EncodePng(s);
  DecodedImage back = DecodePng(png);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.pixels, Colours(0x7F000000));
  back = DecodePng(EncodePng(s, false));
  EXPECT_EQ(back.pixels, Colours());
  EXPECT_TRUE(EncodePng(TARGB8888()).empty());
}

// A 32 x 24 picture: four solid quarters, so that JPEG keeps them nearly exact.
std::vector<uint32_t> Quarters() {
  std::vector<uint32_t> v(32 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      v[y * 32 + x] = y < 16 ? (x < 16 ? 0xFFFF0000 : 0xFF00FF00) : (x < 16 ? 0xFF0000FF : 0xFFFFFFFF);
  return v;
}

void ExpectNear(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i] >> 24, 0xFFu);
    for (int c = 0; c < 3; ++c) {
      int a = (got[i] >> (8 * c)) & 0xFF, b = (want[i] >> (8 * c)) & 0xFF;
      ASSERT_LE(std::abs(a - b), tol) << "pixel " << i << " " << Hex(got[i]) << " " << Hex(want[i]);
    }
  }
}

TEST(JpegDecode, BaselineProgressiveGreyAndAnyHeader) {
  const auto pic = Quarters();
  ExpectNear(Load(test::WriteJpeg(32, 24, pic), ".jpg"), pic, 12);
  ExpectNear(Load(test::WriteJpeg(32, 24, pic, test::JpegOptions::Progressive()), ".jpg"), pic, 12);
  std::vector<uint32_t> grey(32 * 24, 0xFF606060);
  ExpectNear(Load(test::WriteJpeg(32, 24, grey, test::JpegOptions::Grey()), ".jpg"), grey, 1);
  // Data in front of the start marker (even FF bytes) and after the end is ignored.
  const std::string j = test::WriteJpeg(32, 24, pic);
  std::string header = std::string(1000, 'x') + "\xFF\x00\xFF\xD8\x00\xFF"s;
  ExpectNear(Load(header + j + "\xFF\xD8\xFF trailing", ".jpg"), pic, 12);
}

TEST(JpegDecode, AnEmbeddedThumbnailDoesNotCutThePictureShort) {
  const auto pic = Quarters();
  const std::string thumb = test::WriteJpeg(8, 8, std::vector<uint32_t>(64, 0xFF00FF00));
  const std::string plain = test::WriteJpeg(32, 24, pic);
  const std::string with_thumb = test::WriteJpeg(32, 24, pic, test::JpegOptions::WithApp1("Exif\0\0"s + thumb));
  ASSERT_NE(with_thumb.find("\xFF\xD9"), with_thumb.size() - 2);  // an end marker inside
  EXPECT_EQ(Load(with_thumb, ".jpg"), Load(plain, ".jpg"));
  auto range = FindJpegExtent(std::span(reinterpret_cast<const uint8_t*>(with_thumb.data()),
                                        with_thumb.size()));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->end, with_thumb.size());
}

TEST(JpegDecode, MissingMarkersLeaveItEmptyDamageFails) {
  const std::string j = test::WriteJpeg(32, 24, Quarters());
  // No end marker, or no start marker: empty, no error, position restored.
  for (const std::string& bytes : {j.substr(0, j.size() - 2), j.substr(3), std::string("")}) {
    TARGB8888 s;
    MemoryStream m(bytes);
    EXPECT_NO_THROW(s.LoadFromStream(&m, ".jpg"));
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(m.Position(), 0u);
  }
  // After a picture the stream stands behind its end marker.
  MemoryStream two(j + j);
  TARGB8888 s;
  s.LoadFromStream(&two, ".jpg");
  EXPECT_EQ(two.Position(), j.size());

  std::string big = j;
  const size_t sof = big.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  big[sof + 5] = '\x4E', big[sof + 6] = '\x20';  // height 20000
  std::string garbage = j.substr(0, 2) + "\xFF\xC0\x00\x03\x01\xFF\xD9"s;
  for (const std::string& bytes : {big, garbage}) ExpectLoadFails(bytes, ".jpg");
}

// Peak resident memory fn takes beyond what was resident before, in MiB;
// -1 when the system cannot tell.
long PeakGrowthMiB(const std::function<void()>& fn) {
  auto field = [](std::string_view key) -> long {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
  };
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";  // the peak starts again from what is resident now
  reset.close();
  if (reset.fail()) return -1;
  const long before = field("VmRSS:");
  fn();
  const long peak = field("VmHWM:");
  return before < 0 || peak < 0 ? -1 : (peak - before) / 1024;
}

uint32_t Crc32(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void PutU32BigEndian(std::string& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A small PNG whose header (with a right checksum) declares w x h.
std::string PngDeclaring(uint32_t w, uint32_t h) {
  std::string png = test::WritePng(8, 8, std::vector<uint32_t>(64, 0xFF336699), {});
  PutU32BigEndian(png, 16, w);
  PutU32BigEndian(png, 20, h);
  PutU32BigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

// A small JPEG whose frame header declares w x h.
std::string JpegDeclaring(uint16_t w, uint16_t h, const test::JpegOptions& o) {
  std::string j = test::WriteJpeg(16, 16, std::vector<uint32_t>(256, 0xFF336699), o);
  size_t sof = j.find(o.progressive ? "\xFF\xC2" : "\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  j[sof + 5] = static_cast<char>(h >> 8), j[sof + 6] = static_cast<char>(h);
  j[sof + 7] = static_cast<char>(w >> 8), j[sof + 8] = static_cast<char>(w);
  return j;
}

// An RLE8 BMP of w x h whose data ends at once ("end of bitmap"): all of it
// is the first palette colour, which is a valid picture.
std::string RleDeclaring(uint32_t w, uint32_t h) {
  std::string b = test::WriteBmp(2, 2, {0, 0, 0, 0}, test::BmpBits(8, 1, kPalette));
  test::PatchU32(b, 18, w);
  test::PatchU32(b, 22, h);
  return b;
}

// A file of a few hundred bytes that declares a large picture is refused
// before the picture's memory is taken: when the bytes present cannot
// describe that many pixels, or the pixels are beyond the budget.
TEST(ImageDecode, ALargeDeclaredSizeCostsNoMemoryBeforeTheDataIsThere) {
  using Decoder = DecodedImage (*)(std::span<const uint8_t>, const DecodeLimits&);
  struct {
    const char* name;
    Decoder decode;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"PNG 16384 x 16384", DecodePng, PngDeclaring(16384, 16384), "PNG picture too large"},
      {"PNG 8192 x 4096", DecodePng, PngDeclaring(8192, 4096), "PNG picture larger than its data"},
      {"JPEG 8192 x 4096", DecodeJpeg, JpegDeclaring(8192, 4096, {}),
       "JPEG picture larger than its data"},
      {"progressive JPEG 8192 x 4096", DecodeJpeg,
       JpegDeclaring(8192, 4096, test::JpegOptions::Progressive()),
       "JPEG picture larger than its data"},
      {"JPEG 16384 x 16384", DecodeJpeg, JpegDeclaring(16384, 16384, {}), "JPEG picture too large"},
      {"RLE8 BMP 16384 x 16384", DecodeBmp, RleDeclaring(16384, 16384), "BMP picture too large"},
      {"RLE8 BMP 8192 x 4097", DecodeBmp, RleDeclaring(8192, 4097), "BMP picture too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.bytes.size(), 1000u);
    DecodedImage img;
    const long grown = PeakGrowthMiB([&] {
      img = c.decode({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()}, {});
    });
    EXPECT_EQ(img.error, c.error);
    EXPECT_TRUE(img.pixels.empty());
    if (grown >= 0) {
      EXPECT_LT(grown, 16);
    }
  }
  // Within the budget a short RLE picture is whole: the end of its data
  // leaves the rest in the first colour.
  const std::string rle = RleDeclaring(4096, 2048);
  DecodedImage img = DecodeBmp({reinterpret_cast<const uint8_t*>(rle.data()), rle.size()});
  ASSERT_TRUE(img.ok()) << img.error;
  EXPECT_EQ(img.pixels.size(), 4096u * 2048u);
  EXPECT_EQ(img.pixels.back(), 0xFF000000u | kPalette[0]);
}

TEST(ImageLoad, OtherKindsAndAbsentStreamsLeaveItEmpty) {
  TARGB8888 s;
  test::MakeSurface(s, 2, 2, 0xFFFFFFFF);
  MemoryStream m(test::WriteBmp(kW, kH, Colours(), test::BmpBits(24)));
  s.LoadFromStream(&m, ".gif");
  EXPECT_TRUE(s.Empty());
  s.LoadFromStream(nullptr, ".bmp");
  EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace kel
