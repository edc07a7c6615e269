// Bitmap fonts: pre-rendered glyph pages with a 256-colour palette, one file
// per writing direction ("system\font\" + name + ".of", and "@" + name + ".of"
// for vertical text). A file is little-endian:
//
//   0      64 bytes            free for tools
//   64     16384 x uint16      glyph location: page * 256 + row * 16 + column, 0 none
//   32832  16384 x byte        horizontal advance in 1/128 of the cell width
//   49216  16384 x byte        vertical advance in 1/128 of the cell height
//   65600  256 x uint32        palette (ARGB per page pixel value)
//   66624  uint16 cell width, uint16 cell height, byte page count,
//          uint16 page width, uint16 page height, byte colour mode
//   66634  the pages, one byte per pixel, each a grid of 16 x 16 cells
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/argb8888.h"

namespace kel {

inline constexpr size_t kBitmapFontGlyphs = 16384;
inline constexpr size_t kBitmapFontHeaderSize = 66634;

// Where a character code's entry lies in the glyph tables: codes up to 255
// map to themselves, 0x8100-0x9FFF to code - 0x8000, 0xE000-0xFFFF to
// code - 0xC000, anything else to 0.
int BitmapGlyphIndex(int code);

// One bitmap font file, read and checked.
struct TBitmapFontData {
  std::array<uint16_t, kBitmapFontGlyphs> location{};
  std::array<uint8_t, kBitmapFontGlyphs> advance_x{};
  std::array<uint8_t, kBitmapFontGlyphs> advance_y{};
  std::array<uint32_t, 256> palette{};
  int cell_width = 0;
  int cell_height = 0;
  int page_count = 0;
  int page_width = 0;
  int page_height = 0;
  // 1: the text colour is added to the palette colour; any other value: the
  // palette colour is multiplied by the text colour.
  int colour_mode = 0;
  std::vector<uint8_t> pages;  // page_count * page_width * page_height

  const uint8_t* PageRow(int page, int row) const {
    return pages.data() + (static_cast<size_t>(page) * page_height + row) * page_width;
  }
};

struct BitmapFontLoad {
  std::unique_ptr<TBitmapFontData> font;
  std::string error;  // short reason when font is null
};

// Reads a bitmap font from the file's bytes. Every size and count is checked
// against the bytes present: a file too short for its header or its pages, a
// zero cell size, or pages whose sides are zero is refused with a reason.
BitmapFontLoad LoadBitmapFontData(std::span<const uint8_t> bytes);

// The horizontal and the vertical font of one bitmap font slot; either may be
// absent.
class TBitmapFont {
 public:
  TBitmapFont(std::unique_ptr<TBitmapFontData> horizontal,
              std::unique_ptr<TBitmapFontData> vertical);

  const TBitmapFontData* Horizontal() const { return horizontal_.get(); }
  const TBitmapFontData* Vertical() const { return vertical_.get(); }
  // The horizontal font's cell size when there is one, else the vertical's.
  int CellWidth() const;
  int CellHeight() const;

  // Draws character code at (x, y) with glyph size w x h in colour (ARGB)
  // and returns its advance; (0, 0) when the font has no glyph for it (the
  // caller then tries another font). A colour of alpha 0 only measures.
  struct Advance {
    int x = 0, y = 0;
  };
  Advance DrawGlyph(TARGB8888* surface, int code, int w, int h, uint32_t colour, bool vertical,
                    int x, int y) const;

 private:
  // The colour of each page value under the text colour, before mixing;
  // kept for the last colour drawn, since text comes in runs of one colour.
  const std::array<uint32_t, 256>& Shades(const TBitmapFontData& f, uint32_t colour) const;

  std::unique_ptr<TBitmapFontData> horizontal_;
  std::unique_ptr<TBitmapFontData> vertical_;
  mutable std::array<uint32_t, 256> shades_{};
  mutable const TBitmapFontData* shades_font_ = nullptr;
  mutable uint32_t shades_colour_ = 0;
};

}  // namespace kel
