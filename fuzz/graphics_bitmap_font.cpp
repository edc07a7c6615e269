// Fuzz target: bitmap font files and drawing their glyphs. An input of at
// least the header's size is the file itself; a shorter one is laid over a
// blank header from the metrics on (metrics, then pages), with every glyph
// entry pointing at a cell, so that small inputs reach the drawing code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/bitmap_font.h"

namespace {

std::vector<uint8_t> FileOf(const uint8_t* data, size_t size) {
  if (size >= kel::kBitmapFontHeaderSize) return {data, data + size};
  std::vector<uint8_t> f(kel::kBitmapFontHeaderSize, 0);
  for (size_t i = 0; i < kel::kBitmapFontGlyphs; ++i) {
    f[64 + 2 * i] = static_cast<uint8_t>(i & 0xFF);
    f[65 + 2 * i] = static_cast<uint8_t>(i >> 8);
    f[32832 + i] = static_cast<uint8_t>(i * 7);
    f[49216 + i] = static_cast<uint8_t>(i * 13);
  }
  for (size_t v = 0; v < 256; ++v)
    for (size_t c = 0; c < 4; ++c) f[65600 + 4 * v + c] = static_cast<uint8_t>(v + 64 * c);
  const size_t metrics = size < 10 ? size : 10;
  if (metrics) std::memcpy(f.data() + 66624, data, metrics);
  f.insert(f.end(), data + metrics, data + size);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file = FileOf(data, size);
  kel::BitmapFontLoad h = kel::LoadBitmapFontData(file);
  if (!h.font) return 0;
  const size_t pages = static_cast<size_t>(h.font->page_count) * h.font->page_width *
                       h.font->page_height;
  if (h.font->pages.size() != pages) __builtin_trap();
  kel::BitmapFontLoad v = kel::LoadBitmapFontData(file);
  kel::TBitmapFont font(std::move(h.font), std::move(v.font));
  kel::TARGB8888 surface;
  surface.SetSize(64, 48);
  const int cw = font.CellWidth(), ch = font.CellHeight();
  const int sizes[][2] = {{cw, ch}, {2 * cw, 2 * ch}, {7, 3}, {0, 0}, {1, 1}, {1024, 1024}};
  const int codes[] = {0x20, 0x41, 0xFF, 0x8140, 0x82A0, 0x9FFF, 0xE040, 0xFFFF, 0xA000};
  for (const auto& s : sizes)
    for (int code : codes)
      for (bool vertical : {false, true}) {
        font.DrawGlyph(&surface, code, s[0], s[1], 0xFFFFFFFF, vertical, -3, 5);
        font.DrawGlyph(&surface, code, s[0], s[1], 0x80FF8040, vertical, 40, -7);
      }
  return 0;
}
