/*
 * Draws CP932 text into a buffer of 32-bit pixels with FreeType, blending each glyph by its
 * coverage and clipping at the buffer's edges. Open picks the font and size and must succeed
 * before Draw does anything. Draw turns the bytes into code points and takes each glyph from
 * GlyphOf, which renders it once and keeps it until the next successful Open.
 */
#include "shell/screen_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/font_files.h"
#include "platform/text_codec.h"

namespace kel {

ScreenText::ScreenText() = default;

ScreenText::~ScreenText() {
  // The face belongs to the library and must go first: closing the library frees its faces too.
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// May be called again to change font or size. The old face, size and glyphs are replaced only once
// the new face is ready, so a failed call leaves the text usable as before.
bool ScreenText::Open(std::string_view family, int pixelHeight) {
  if (!library_) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    library_ = lib;
  }
  platform::InstallFontAliases();
  const std::filesystem::path file = platform::FindFontFile(family);
  if (file.empty()) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(static_cast<FT_Library>(library_), file.c_str(), 0, &face) != 0) return false;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(1, pixelHeight))) != 0) {
    FT_Done_Face(face);
    return false;
  }
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  face_ = face;
  pixelHeight_ = pixelHeight;
  // The kept glyphs were rendered from the previous face and size.
  glyphs_.clear();
  // The line's top is the cell's top: ascent and descent share the height
  // in the proportion the font gives them.
  const double asc = static_cast<double>(face->ascender);
  const double desc = static_cast<double>(-face->descender);
  // FreeType gives the descender as a negative number, hence the sign change above. With ascender
  // 880, descender -120 and height 16, the ascent is 14.08, rounded to 14. A font without usable
  // figures gets the full height.
  ascent_ = asc + desc > 0 ? static_cast<int>(pixelHeight * asc / (asc + desc) + 0.5) : pixelHeight;
  return true;
}

const ScreenText::Glyph& ScreenText::GlyphOf(uint32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  FT_Face face = static_cast<FT_Face>(face_);
  if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // The advance comes in 64ths of a pixel: 640 means 10 pixels.
    g.advance = static_cast<int>(slot->advance.x >> 6);
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
      // Rows are copied one by one because the bitmap's pitch can differ from its width.
      g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows));
      for (int y = 0; y < g.rows; ++y)
        std::copy_n(bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, g.width,
                    g.coverage.begin() + static_cast<ptrdiff_t>(y) * g.width);
    } else {
      // A glyph without a grey bitmap, such as a space, draws nothing but keeps its advance.
      g.width = g.rows = 0;
    }
  }
  // Stored even when loading failed, so the same character is not tried again.
  return glyphs_.emplace(cp, std::move(g)).first->second;
}

int ScreenText::Draw(uint32_t* pixels, int width, int height, int stride, int x, int y,
                     std::string_view cp932, uint32_t colour, std::optional<uint32_t> background) {
  if (!face_ || !pixels) return 0;
  const std::vector<uint32_t> cps = platform::Cp932CodePoints(cp932);
  int total = 0;
  // The width is summed first so that the whole background is filled before any glyph; filling
  // glyph by glyph could erase parts that reach into a neighbour's cell.
  for (uint32_t cp : cps) total += GlyphOf(cp).advance;
  if (background) {
    const uint32_t bg = 0xFF000000u | (*background & 0xFFFFFFu);
    for (int yy = std::max(0, y); yy < std::min(height, y + pixelHeight_); ++yy)
      for (int xx = std::max(0, x); xx < std::min(width, x + total); ++xx)
        pixels[static_cast<ptrdiff_t>(yy) * stride + xx] = bg;
  }
  const int cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
  int penX = x;
  const int baseline = y + ascent_;
  for (uint32_t cp : cps) {
    const Glyph& g = GlyphOf(cp);
    for (int gy = 0; gy < g.rows; ++gy) {
      // top counts upwards from the baseline: with the baseline at row 14 and top 11, the first
      // glyph row lands on row 3.
      const int py = baseline - g.top + gy;
      if (py < 0 || py >= height) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int px = penX + g.left + gx;
        if (px < 0 || px >= width) continue;
        const int a = g.coverage[static_cast<size_t>(gy * g.width + gx)];
        if (a == 0) continue;
        uint32_t& d = pixels[static_cast<ptrdiff_t>(py) * stride + px];
        const int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
        // Moves each channel towards the text colour by a/255, with 127 added for rounding: from 0
        // towards 255 at coverage 128 gives 128. The pixel's own alpha is kept.
        const int r = dr + ((cr - dr) * a + 127) / 255;
        const int gg = dg + ((cg - dg) * a + 127) / 255;
        const int b = db + ((cb - db) * a + 127) / 255;
        d = (d & 0xFF000000u) | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(gg) << 8 |
            static_cast<uint32_t>(b);
      }
    }
    penX += g.advance;
  }
  // The full advance width, including whatever was clipped away.
  return total;
}

}  // namespace kel
