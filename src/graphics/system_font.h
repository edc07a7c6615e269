// System fonts: installed faces found by name through fontconfig (the engine's
// aliases let the Windows Japanese names find their stand-ins), rasterised by
// FreeType with anti-aliasing into 65 coverage levels, each glyph once per
// size and direction (the glyph cache). Bold and italic come from the face
// when it has them and are synthesised otherwise. Vertical text takes the
// font's vertical forms through HarfBuzz: two-byte characters stand upright,
// one-byte characters lie rotated a quarter turn clockwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "graphics/argb8888.h"

namespace kel {

inline constexpr int kFontBold = 1;
inline constexpr int kFontItalic = 2;

// The FreeType library shared by the system fonts of one slot table.
class TFontLibrary {
 public:
  TFontLibrary();
  ~TFontLibrary();
  TFontLibrary(const TFontLibrary&) = delete;
  TFontLibrary& operator=(const TFontLibrary&) = delete;
  void* Handle() const { return library_; }  // FT_Library, null when FreeType failed

 private:
  void* library_ = nullptr;
};

class TSystemFont {
 public:
  // faceName is CP932 as configured (a leading "@" is dropped); style bit 0
  // bold, bit 1 italic. The face is looked up when the first glyph is needed.
  TSystemFont(TFontLibrary& library, std::string_view faceName, int style, bool centring);
  ~TSystemFont();
  TSystemFont(const TSystemFont&) = delete;
  TSystemFont& operator=(const TSystemFont&) = delete;

  const std::string& FaceName() const { return face_name_; }
  int Style() const { return style_; }

  struct Advance {
    int x = 0, y = 0;
  };
  // Draws character code (one byte, or lead * 256 + trail) with glyph size
  // w x h at (x, y) in colour (ARGB; alpha 0 only measures) and returns its
  // advance. (0, 0) when the face has no glyph for the character; a code
  // that is no CP932 character at all (a lone lead byte) is drawn as the
  // face's unknown-character glyph. Spaces advance without drawing.
  Advance DrawGlyph(TARGB8888* surface, int code, int w, int h, uint32_t colour, bool vertical,
                    int x, int y);

  // Inspection: glyphs held, and how many times FreeType rendered one.
  size_t CachedGlyphs() const { return glyphs_.size(); }
  int64_t Rasterised() const { return rasterised_; }

  // The glyph cache is emptied when its coverage bitmaps pass this size.
  static constexpr size_t kCacheBudget = 32u << 20;

 private:
  struct Glyph {
    int left = 0, top = 0;  // bitmap's top-left relative to the pen
    int width = 0, rows = 0;
    Advance advance;
    std::vector<uint8_t> coverage;  // width * rows blend factors 2v - 1 of levels v 1-64, or 0
  };
  struct Face;

  const Glyph& GlyphOf(int code, int w, int h, bool vertical);
  Glyph Rasterise(int code, int w, int h, bool vertical);
  bool OpenFace();

  TFontLibrary& library_;
  std::string face_name_;
  int style_ = 0;
  bool centring_ = false;
  bool face_tried_ = false;
  std::unique_ptr<Face> face_;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  size_t cache_bytes_ = 0;
  int64_t rasterised_ = 0;
};

}  // namespace kel
