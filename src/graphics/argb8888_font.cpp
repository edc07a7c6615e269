/*
 * Keeps a font in each slot and walks CP932 strings through them. Installing a system font or a
 * bitmap font drops the other kind, so a slot's DrawGlyph simply asks whichever one is present.
 * DrawText cuts the string with CharAt, asks the chosen slot for each character, turns to slot 0
 * when the answer is (0, 0), and moves the pen by the advance it got back. The advance therefore
 * serves both as layout and as the sign of a missing glyph.
 */
#include "graphics/argb8888_font.h"

#include <algorithm>

#include "text/cp932.h"

namespace kel {

const std::string& DefaultFontName() {
  static const std::string name = text::Utf8ToCp932("ＭＳ ゴシック");
  return name;
}

void TARGB8888Font::UseSystemFont(TFontLibrary& library, std::string_view faceName, int style,
                                  bool centring) {
  bitmap_.reset();
  system_ = std::make_unique<TSystemFont>(library, faceName, style, centring);
  name_ = std::string(faceName);
}

bool TARGB8888Font::UseBitmapFont(std::string_view name, const MemoryStream* horizontal,
                                  const MemoryStream* vertical, std::string* error) {
  if (!horizontal && !vertical) return false;
  // Both files are parsed into locals first, so a damaged second file returns before any member
  // has changed.
  std::unique_ptr<TBitmapFontData> fonts[2];
  const MemoryStream* streams[2] = {horizontal, vertical};
  for (int i = 0; i < 2; ++i) {
    if (!streams[i]) continue;
    BitmapFontLoad load = LoadBitmapFontData(streams[i]->Bytes());
    if (!load.font) {
      if (error) *error = load.error;
      return false;
    }
    fonts[i] = std::move(load.font);
  }
  system_.reset();
  bitmap_ = std::make_unique<TBitmapFont>(std::move(fonts[0]), std::move(fonts[1]));
  name_ = std::string(name);
  return true;
}

int TARGB8888Font::CellWidth() const { return bitmap_ ? bitmap_->CellWidth() : 32; }
int TARGB8888Font::CellHeight() const { return bitmap_ ? bitmap_->CellHeight() : 32; }

TARGB8888Font::Advance TARGB8888Font::DrawGlyph(TARGB8888* surface, int code, int w, int h,
                                                uint32_t colour, bool vertical, int x, int y) {
  if (bitmap_) {
    const TBitmapFont::Advance a = bitmap_->DrawGlyph(surface, code, w, h, colour, vertical, x, y);
    return {a.x, a.y};
  }
  if (system_) {
    const TSystemFont::Advance a = system_->DrawGlyph(surface, code, w, h, colour, vertical, x, y);
    return {a.x, a.y};
  }
  return {};
}

TFontSlots::TFontSlots() {
  for (TARGB8888Font& slot : slots_) slot.UseSystemFont(library_, DefaultFontName(), 0, false);
}

TARGB8888Font& TFontSlots::Slot(int n) { return slots_[n >= 0 && n < kFontSlots ? n : 0]; }

TextChar CharAt(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte goes in the high half: 0x82 followed by 0xA0 gives code 0x82A0, length 2.
  if (text::CharLength(s, i) == 2) return {b << 8 | static_cast<unsigned char>(s[i + 1]), 2};
  return {b, 1};
}

TextExtent DrawText(TARGB8888* surface, TFontSlots& fonts, std::string_view s, int w, int h,
                    uint32_t colour, int slot, bool vertical, int x, int y) {
  if (!surface || surface->Empty()) return {};
  w = std::clamp(w, 0, kMaxGlyphSize);
  h = std::clamp(h, 0, kMaxGlyphSize);
  TARGB8888Font& font = fonts.Slot(slot);
  TARGB8888Font& fallback = fonts.Slot(0);
  int64_t px = 0, py = 0;  // wide: a long text of large glyphs passes the int range
  TARGB8888Font::Advance last;
  for (size_t i = 0; i < s.size();) {
    const TextChar c = CharAt(s, i);
    i += static_cast<size_t>(c.length);
    // Saturating keeps a pen that has run far out from wrapping round to a visible position.
    const int gx = static_cast<int>(std::clamp<int64_t>(int64_t{x} + px, INT32_MIN, INT32_MAX));
    const int gy = static_cast<int>(std::clamp<int64_t>(int64_t{y} + py, INT32_MIN, INT32_MAX));
    last = font.DrawGlyph(surface, c.code, w, h, colour, vertical, gx, gy);
    // A glyph whose advance is zero both ways, as at size 0, also counts as missing. Comparing
    // addresses avoids asking slot 0 twice, including when an out-of-range slot was mapped to it.
    if (last.x == 0 && last.y == 0 && &font != &fallback)
      last = fallback.DrawGlyph(surface, c.code, w, h, colour, vertical, gx, gy);
    if (vertical) py += last.y;
    else px += last.x;
  }
  const auto sat = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // Only the writing direction is summed: horizontal advances of 16, 8 and 16 give width 40. An
  // empty string gives (0, 0), since last was not assigned.
  return vertical ? TextExtent{last.x, sat(py)} : TextExtent{sat(px), last.y};
}

}  // namespace kel
