/*
 * Turns a bitmap font file into lookup tables and glyph pages, and draws single characters from
 * them. Loading checks the byte counts before it copies, so drawing can index the tables and pages
 * without the file. To draw, a code is mapped to a table entry that gives the advance and the page
 * cell; the cell is clipped, scaled and blended with colours from Shades. Shades remembers its
 * last table in mutable members, so calls on one TBitmapFont share state even though they are
 * const.
 */
#include "graphics/bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/coords.h"
#include "graphics/pixel_math.h"

namespace kel {

namespace {

// Each table starts where the one before it ends: 64 + 16384 * 2 = 32832, then two steps of 16384
// bytes, then 256 * 4 bytes of palette up to 66624.
constexpr size_t kLocationOffset = 64;
constexpr size_t kAdvanceXOffset = 32832;
constexpr size_t kAdvanceYOffset = 49216;
constexpr size_t kPaletteOffset = 65600;
constexpr size_t kMetricsOffset = 66624;

// Built byte by byte because fields may lie at odd offsets, as the page width does, and so that
// the host's byte order does not matter.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

BitmapFontLoad Fail(const char* why) {
  BitmapFontLoad r;
  r.error = why;
  return r;
}

}  // namespace

// The two double-byte ranges are packed next to each other: 0x9FFF becomes 0x1FFF and 0xE000
// becomes 0x2000. The largest result, 0x3FFF, is the last of the 16384 entries.
int BitmapGlyphIndex(int code) {
  if (code >= 0 && code <= 255) return code;
  if (code >= 0x8100 && code <= 0x9FFF) return code - 0x8000;
  if (code >= 0xE000 && code <= 0xFFFF) return code - 0xC000;
  return 0;
}

BitmapFontLoad LoadBitmapFontData(std::span<const uint8_t> bytes) {
  if (bytes.size() < kBitmapFontHeaderSize) return Fail("bitmap font shorter than its header");
  const uint8_t* d = bytes.data();
  auto f = std::make_unique<TBitmapFontData>();
  for (size_t i = 0; i < kBitmapFontGlyphs; ++i) f->location[i] = U16(d + kLocationOffset + 2 * i);
  std::memcpy(f->advance_x.data(), d + kAdvanceXOffset, kBitmapFontGlyphs);
  std::memcpy(f->advance_y.data(), d + kAdvanceYOffset, kBitmapFontGlyphs);
  for (size_t i = 0; i < 256; ++i) f->palette[i] = U32(d + kPaletteOffset + 4 * i);
  const uint8_t* m = d + kMetricsOffset;
  f->cell_width = U16(m);
  f->cell_height = U16(m + 2);
  f->page_count = m[4];
  f->page_width = U16(m + 5);
  f->page_height = U16(m + 7);
  f->colour_mode = m[9];
  if (f->cell_width == 0 || f->cell_height == 0) return Fail("bitmap font with an empty cell");
  if (f->page_count > 0 && (f->page_width == 0 || f->page_height == 0))
    return Fail("bitmap font with empty pages");
  const size_t page_bytes = static_cast<size_t>(f->page_count) * f->page_width * f->page_height;
  // The first size check keeps this subtraction from wrapping. Bytes after the pages are accepted
  // and ignored.
  if (bytes.size() - kBitmapFontHeaderSize < page_bytes)
    return Fail("bitmap font shorter than its pages");
  f->pages.assign(d + kBitmapFontHeaderSize, d + kBitmapFontHeaderSize + page_bytes);
  BitmapFontLoad r;
  r.font = std::move(f);
  return r;
}

TBitmapFont::TBitmapFont(std::unique_ptr<TBitmapFontData> horizontal,
                         std::unique_ptr<TBitmapFontData> vertical)
    : horizontal_(std::move(horizontal)), vertical_(std::move(vertical)) {}

int TBitmapFont::CellWidth() const {
  const TBitmapFontData* f = horizontal_ ? horizontal_.get() : vertical_.get();
  return f ? f->cell_width : 0;
}

int TBitmapFont::CellHeight() const {
  const TBitmapFontData* f = horizontal_ ? horizontal_.get() : vertical_.get();
  return f ? f->cell_height : 0;
}

const std::array<uint32_t, 256>& TBitmapFont::Shades(const TBitmapFontData& f,
                                                     uint32_t colour) const {
  // The font's address is part of the key because the horizontal and vertical fonts have palettes
  // of their own.
  if (shades_font_ == &f && shades_colour_ == colour) return shades_;
  for (int v = 0; v < 256; ++v) {
    const uint32_t p = f.palette[v];
    int ch[4];
    if (f.colour_mode == 1) {
      // The sum is capped before scaling: 200 + 100 becomes 255, and 255 * 255 >> 8 gives 254.
      // Alpha is multiplied in this mode too.
      for (int c = 0; c < 3; ++c) ch[c] = std::min(255, px::Ch(p, c) + px::Ch(colour, c)) * 255 >> 8;
      ch[3] = px::Ch(p, 3) * px::Ch(colour, 3) >> 8;
    } else {
      for (int c = 0; c < 4; ++c) ch[c] = px::Ch(p, c) * px::Ch(colour, c) >> 8;
    }
    shades_[v] = px::Pack(ch[0], ch[1], ch[2], ch[3]);
  }
  shades_font_ = &f;
  shades_colour_ = colour;
  return shades_;
}

TBitmapFont::Advance TBitmapFont::DrawGlyph(TARGB8888* surface, int code, int w, int h,
                                            uint32_t colour, bool vertical, int x, int y) const {
  const TBitmapFontData* f = vertical ? vertical_.get() : horizontal_.get();
  if (!f || f->page_count == 0) return {};
  const int index = BitmapGlyphIndex(code);
  const int location = f->location[index];
  // Since 0 means no glyph, the top left cell of page 0 cannot be reached.
  if (location == 0) return {};
  // A table value of 128 is one full cell: w = 24 with value 64 advances 12.
  const Advance advance{w * f->advance_x[index] >> 7, h * f->advance_y[index] >> 7};
  const int page = location >> 8;
  // Both spaces, transparent text and a page number past the end still return the advance, so the
  // caller keeps its layout and does not try another font.
  if (code == 0x20 || code == 0x8140 || (colour >> 24) == 0 || page >= f->page_count) return advance;
  if (!surface || surface->Empty()) return advance;

  // Location 0x0123 is page 1, row 2, column 3.
  const int column = location & 15, row = (location >> 4) & 15;
  FloatRect src{static_cast<float>(column * f->cell_width), static_cast<float>(row * f->cell_height),
                static_cast<float>((column + 1) * f->cell_width),
                static_cast<float>((row + 1) * f->cell_height)};
  FloatRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + w,
                static_cast<float>(y) + h};
  if (!StretchClip(dst, src, f->page_width, f->page_height, surface->Width(), surface->Height()))
    return advance;
  const int dw = TruncSat(static_cast<double>(dst.right) - dst.left);
  const int dh = TruncSat(static_cast<double>(dst.bottom) - dst.top);
  // Pixels are written in pairs, so a single column cannot be drawn. The test also keeps zero out
  // of the divisions below.
  if (dw < 2 || dh < 1) return advance;
  // Nearest-lower sampling in 10-bit fixed point, as stretched pictures are.
  const int64_t xstep = TruncSat((static_cast<double>(src.right) - src.left) * 1024 / dw);
  // A 16-row cell drawn 32 pixels high gives a step of 512, so each source row is used twice.
  const int64_t ystep = TruncSat((static_cast<double>(src.bottom) - src.top) * 1024 / dh);
  const int64_t fx = TruncSat((src.left - std::trunc(static_cast<double>(src.left))) * 1024);
  const int64_t fy = TruncSat((src.top - std::trunc(static_cast<double>(src.top))) * 1024);
  const int sx0 = TruncSat(src.left), sy0 = TruncSat(src.top);
  const int x0 = std::clamp(TruncSat(dst.left), 0, surface->Width());
  const int y0 = TruncSat(dst.top);
  // An odd last column is dropped: a width of 7 draws 6 pixels.
  const int n = std::min(dw, surface->Width() - x0) & ~1;
  const std::array<uint32_t, 256>& shades = Shades(*f, colour);
  for (int j = 0; j < dh; ++j) {
    const int yy = y0 + j;
    if (yy < 0 || yy >= surface->Height()) continue;
    // The clamp holds the row within the page, so rounding in the steps cannot index past its
    // data.
    const int sy = static_cast<int>(
        std::clamp<int64_t>(sy0 + ((fy + j * ystep) >> 10), 0, f->page_height - 1));
    const uint8_t* s_row = f->PageRow(page, sy);
    uint32_t* d_row = surface->Row(yy) + x0;
    for (int i = 0; i < n; i += 2) {
      const auto col = [&](int k) {
        return static_cast<int>(
            std::clamp<int64_t>(sx0 + ((fx + k * xstep) >> 10), 0, f->page_width - 1));
      };
      const uint8_t v0 = s_row[col(i)], v1 = s_row[col(i + 1)];
      // A pair is skipped only when both values are 0. Beside a non-zero neighbour, value 0 is
      // blended with its own palette colour and alpha.
      if (v0 == 0 && v1 == 0) continue;
      for (int k = 0; k < 2; ++k) {
        const uint32_t s = shades[k == 0 ? v0 : v1];
        const uint32_t d = d_row[i + k];
        // Alpha is halved to 0-127 and applied with a shift of 7, so even opaque text falls just
        // short of its colour: shade 254 over 0 gives 254 * 127 >> 7 = 252.
        const int a = px::Ch(s, 3) >> 1;
        int ch[4];
        for (int c = 0; c < 3; ++c) {
          const int dc = px::Ch(d, c);
          ch[c] = dc + (((px::Ch(s, c) - dc) * a) >> 7);
        }
        const int da = px::Ch(d, 3);
        // The destination's alpha moves towards 255 by the same share, so drawing text does not
        // lower it.
        ch[3] = da + (((255 - da) * a) >> 7);
        d_row[i + k] = px::Pack(ch[0], ch[1], ch[2], ch[3]);
      }
    }
  }
  return advance;
}

}  // namespace kel
