// The eight font slots and text drawing. Each slot holds a name and either a
// system font or a bitmap font; a character a slot has no glyph for is drawn
// with slot 0 instead. Strings are CP932: a byte 0x81-0x9F or 0xE0-0xFF and
// the byte after it are one character of code lead * 256 + trail (a lead byte
// at the very end stands alone and is drawn as an unknown character).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/argb8888.h"
#include "graphics/bitmap_font.h"
#include "graphics/system_font.h"

namespace kel {

inline constexpr int kFontSlots = 8;
// Glyph sizes are taken within 0 to this many pixels: a size of 0 draws
// nothing and takes no space, and an absurd one never allocates without bound.
inline constexpr int kMaxGlyphSize = 1024;

// The face every slot starts with (CP932 bytes of "ＭＳ ゴシック").
const std::string& DefaultFontName();

class TARGB8888Font {
 public:
  struct Advance {
    int x = 0, y = 0;
  };

  const std::string& Name() const { return name_; }
  // Replaces the font by a system font (render mode 1, anti-aliased, is the
  // only one there is).
  void UseSystemFont(TFontLibrary& library, std::string_view faceName, int style, bool centring);
  // Replaces the font by a bitmap font read from the horizontal and vertical
  // files' bytes. Nothing happens, and false, when both are absent; when a
  // file present is damaged the slot is left as it was, false, and error
  // names the reason.
  bool UseBitmapFont(std::string_view name, const MemoryStream* horizontal,
                     const MemoryStream* vertical, std::string* error = nullptr);

  // The bitmap font's cell size, 32 for a system font.
  int CellWidth() const;
  int CellHeight() const;

  // One character; (0, 0) when this slot has no glyph for it.
  Advance DrawGlyph(TARGB8888* surface, int code, int w, int h, uint32_t colour, bool vertical,
                    int x, int y);

  TSystemFont* System() { return system_.get(); }
  const TBitmapFont* Bitmap() const { return bitmap_.get(); }

 private:
  std::string name_;
  std::unique_ptr<TSystemFont> system_;
  std::unique_ptr<TBitmapFont> bitmap_;
};

// The slot table. Every slot starts as the system font "ＭＳ ゴシック", style 0.
class TFontSlots {
 public:
  TFontSlots();
  TFontSlots(const TFontSlots&) = delete;
  TFontSlots& operator=(const TFontSlots&) = delete;

  // n outside 0-7 is taken as slot 0.
  TARGB8888Font& Slot(int n);
  TFontLibrary& Library() { return library_; }

 private:
  TFontLibrary library_;
  std::array<TARGB8888Font, kFontSlots> slots_;
};

struct TextExtent {
  int width = 0, height = 0;
};

// Draws (or, with a colour of alpha 0, only measures) s in font slot with
// glyph size w x h at (x, y). Horizontal text returns (summed x advances, the
// last character's y advance), vertical text (the last character's x
// advance, summed y advances); (0, 0) when the surface is empty. Sizes are
// taken within 0 to kMaxGlyphSize. The surface's change stamp is left alone
// (callers Touch it).
TextExtent DrawText(TARGB8888* surface, TFontSlots& fonts, std::string_view s, int w, int h,
                    uint32_t colour, int slot, bool vertical, int x, int y);

// The code of the character at s[i] and its length in bytes.
struct TextChar {
  int code = 0;
  int length = 1;
};
TextChar CharAt(std::string_view s, size_t i);

}  // namespace kel
