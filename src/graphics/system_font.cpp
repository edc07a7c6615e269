/*
 * Draws single CP932 characters onto a surface and reports how far the pen moves. DrawGlyph asks
 * GlyphOf for the glyph, which comes from the cache or from Rasterise, and Rasterise opens the
 * face on first use. Cached glyphs hold blend factors without a colour, so one entry serves every
 * colour; BlendRow applies the colour while drawing. The faces belong to the TFontLibrary's
 * FreeType handle, so the library has to outlive its fonts.
 */
#include "graphics/system_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/pixel_math.h"
#include "platform/font_files.h"
#include "platform/text_codec.h"
#include "text/cp932.h"

namespace kel {

TFontLibrary::TFontLibrary() {
  FT_Library lib = nullptr;
  // On failure library_ stays null; OpenFace checks for that and then finds no face.
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
  // The aliases for the Windows font names are in place before any face is
  // looked up.
  platform::InstallFontAliases();
}

TFontLibrary::~TFontLibrary() {
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

struct TSystemFont::Face {
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  hb_buffer_t* buffer = nullptr;
  bool synth_bold = false;
  bool synth_italic = false;
  // Ascent and descent as shares of the em (from the OS/2 table's Windows
  // metrics when the face has one).
  double ascent = 0.88, descent = 0.12;

  // Members may still be null when OpenFace gives up halfway. The HarfBuzz font holds its own
  // reference to ft, so FT_Done_Face gives back only the one taken by FT_New_Face.
  ~Face() {
    if (buffer) hb_buffer_destroy(buffer);
    if (hb) hb_font_destroy(hb);
    if (ft) FT_Done_Face(ft);
  }
};

namespace {

constexpr uint32_t kNoCharacter = 0xFFFFFFFF;

// The Unicode character of a CP932 code, or kNoCharacter.
uint32_t CodePointOf(int code) {
  std::string bytes;
  if (code > 0xFF) bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  else bytes = {static_cast<char>(code)};
  // A lone lead byte is half a character, so it is refused before decoding. A full pair such as
  // 0x82A0 becomes the bytes 82 A0 and decodes to U+3042.
  if (code <= 0xFF && text::IsLeadByte(static_cast<unsigned char>(code))) return kNoCharacter;
  const std::vector<uint32_t> cps = platform::Cp932CodePoints(bytes);
  if (cps.size() != 1 || cps[0] == 0xFFFD) return kNoCharacter;
  return cps[0];
}

// Code in bits 0-15, w from bit 16, h from bit 32, direction in bit 48; w and h have to stay below
// 65536 for keys to be distinct. Style is left out because each font has its own cache.
uint64_t Key(int code, int w, int h, bool vertical) {
  return static_cast<uint64_t>(code & 0xFFFF) | static_cast<uint64_t>(w) << 16 |
         static_cast<uint64_t>(h) << 32 | static_cast<uint64_t>(vertical) << 48;
}

// 256 FreeType grey levels to the 65 coverage levels v glyphs are blended by,
// kept as the blend factor f = 2v - 1 (0 for no coverage).
uint8_t Factor(uint8_t grey) {
  // Grey 255 gives v = 64 and factor 127, grey 128 gives v = 32 and factor 63, and grey 1 rounds
  // down to no coverage.
  const int v = (grey * 64 + 127) / 255;
  return static_cast<uint8_t>(v ? 2 * v - 1 : 0);
}

// Each pixel with factor f becomes D + floor((C - D) * f / 128) in all four
// channels (f below 128, so the result stays between C and D).
void BlendRow(uint32_t* row, const uint8_t* factors, int n, uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
  for (; i + 4 <= n; i += 4) {
    uint32_t four;
    std::memcpy(&four, factors + i, 4);
    // Four uncovered pixels are left as they are, without reading or writing the surface.
    if (four == 0) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i f = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
    const __m128i f4 = _mm_unpacklo_epi16(f, f);                   // f0 f0 f1 f1 f2 f2 f3 f3
    const __m128i flo = _mm_unpacklo_epi32(f4, f4), fhi = _mm_unpackhi_epi32(f4, f4);
    const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
    // The product lies within 255 * 127 = 32385 either way, so it fits a signed 16-bit lane. The
    // arithmetic shift rounds down: D = 200, C = 100, f = 63 gives -6300 >> 7 = -50, so 150.
    const __m128i rlo =
        _mm_add_epi16(dlo, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(c, dlo), flo), 7));
    const __m128i rhi =
        _mm_add_epi16(dhi, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(c, dhi), fhi), 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(rlo, rhi));
  }
#endif
  // The pixels left over from the groups of four, or the whole row without SSE2. The rounding has
  // to match the vector loop, or the last columns of a glyph would differ in shade.
  for (; i < n; ++i) {
    const int f = factors[i];
    if (f == 0) continue;
    const uint32_t d = row[i];
    int ch[4];
    for (int k = 0; k < 4; ++k) {
      const int dc = px::Ch(d, k);
      ch[k] = dc + (((px::Ch(colour, k) - dc) * f) >> 7);
    }
    row[i] = px::Pack(ch[0], ch[1], ch[2], ch[3]);
  }
}

}  // namespace

TSystemFont::TSystemFont(TFontLibrary& library, std::string_view faceName, int style,
                         bool centring)
    : library_(library), style_(style & 3), centring_(centring) {
  if (!faceName.empty() && faceName.front() == '@') faceName.remove_prefix(1);
  face_name_ = std::string(faceName);
}

// Defined here because unique_ptr needs the complete Face to delete it.
TSystemFont::~TSystemFont() = default;

bool TSystemFont::OpenFace() {
  if (face_tried_) return face_ != nullptr;
  // Set before the attempt, so a failed lookup is remembered and not repeated for each glyph.
  face_tried_ = true;
  if (!library_.Handle()) return false;
  const bool bold = style_ & kFontBold, italic = style_ & kFontItalic;
  const platform::FontFace found =
      platform::FindFontFace(text::Cp932ToUtf8(face_name_), bold, italic);
  if (found.path.empty()) return false;
  auto face = std::make_unique<Face>();
  if (FT_New_Face(static_cast<FT_Library>(library_.Handle()), found.path.c_str(), found.index,
                  &face->ft) != 0) {
    face->ft = nullptr;
    return false;
  }
  // Synthesis is only for a style that was asked for and that the face found does not have itself.
  face->synth_bold = bold && !(face->ft->style_flags & FT_STYLE_FLAG_BOLD);
  face->synth_italic = italic && !(face->ft->style_flags & FT_STYLE_FLAG_ITALIC);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->ft, FT_SFNT_OS2));
  const double em = face->ft->units_per_EM > 0 ? face->ft->units_per_EM : 1000.0;
  // FreeType marks a missing OS/2 table with version 0xFFFF; the face's general metrics then serve
  // instead.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face->ascent = os2->usWinAscent / em;
    face->descent = os2->usWinDescent / em;
  } else if (face->ft->ascender - face->ft->descender > 0) {
    face->ascent = face->ft->ascender / em;
    // FreeType's descender is negative below the baseline, while descent is kept as a positive
    // share.
    face->descent = -face->ft->descender / em;
  }
  face->hb = hb_ft_font_create_referenced(face->ft);
  face->buffer = hb_buffer_create();
  // Handed over only once complete, so a non-null face_ has its FreeType face loaded.
  face_ = std::move(face);
  return true;
}

// The reference points into the cache and holds until a later call empties it, so it is not to be
// kept across calls.
const TSystemFont::Glyph& TSystemFont::GlyphOf(int code, int w, int h, bool vertical) {
  const uint64_t key = Key(code, w, h, vertical);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  // Checked before adding, so the cache may pass the budget by its latest glyph until the next
  // miss clears everything.
  if (cache_bytes_ > kCacheBudget) {
    glyphs_.clear();
    cache_bytes_ = 0;
  }
  // Failures are cached too, as empty glyphs with zero advance, so a missing character is not
  // tried again at each draw.
  Glyph g = Rasterise(code, w, h, vertical);
  cache_bytes_ += g.coverage.size() + sizeof(Glyph) + sizeof(uint64_t);
  return glyphs_.emplace(key, std::move(g)).first->second;
}

TSystemFont::Glyph TSystemFont::Rasterise(int code, int w, int h, bool vertical) {
  Glyph g;
  if (!OpenFace()) return g;
  Face& f = *face_;
  FT_Face ft = f.ft;
  const uint32_t cp = CodePointOf(code);
  // Two-byte characters stand upright in vertical text; the em box is then
  // h wide and w tall. One-byte characters are drawn as in horizontal text
  // and turned a quarter clockwise.
  const bool upright = vertical && code > 0xFF;
  const bool turned = vertical && !upright;
  const int xppem = upright ? h : w, yppem = upright ? w : h;
  if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(yppem)) != 0)
    return g;
  // Glyph 0 is the face's unknown-character glyph, kept when the code is no CP932 character.
  FT_UInt gid = 0;
  if (cp != kNoCharacter) {
    gid = FT_Get_Char_Index(ft, cp);
    if (gid == 0) return g;  // the face lacks it: the caller falls back to slot 0
    if (upright) {
      // The vertical form (「 」 、 。 ー and the like) from the face's vertical
      // substitutions.
      hb_buffer_clear_contents(f.buffer);
      hb_buffer_add_codepoints(f.buffer, &cp, 1, 0, 1);
      hb_buffer_set_direction(f.buffer, HB_DIRECTION_TTB);
      hb_buffer_set_script(f.buffer, HB_SCRIPT_HAN);
      hb_buffer_set_language(f.buffer, hb_language_from_string("ja", -1));
      hb_shape(f.hb, f.buffer, nullptr, 0);
      unsigned int n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(f.buffer, &n);
      // After shaping, codepoint holds a glyph index. Anything but one usable glyph leaves the
      // character's ordinary form in place.
      if (n == 1 && info[0].codepoint != 0) gid = info[0].codepoint;
    }
  }
  // Embedded bitmaps are skipped, so that outlines are rendered with grey levels; only grey
  // bitmaps are used below.
  if (FT_Load_Glyph(ft, gid, FT_LOAD_NO_BITMAP) != 0) return g;
  ++rasterised_;
  FT_GlyphSlot slot = ft->glyph;
  // Both change the slot's outline, so they have to come before rendering.
  if (f.synth_bold) FT_GlyphSlot_Embolden(slot);
  if (f.synth_italic) FT_GlyphSlot_Oblique(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
    return g;
  const FT_Bitmap& bm = slot->bitmap;
  const int ascent = static_cast<int>(std::lround(f.ascent * yppem));
  // Advances are in 1/64 pixel and rounded to the nearest: 680 (10.625 pixels) gives 11.
  int adv = static_cast<int>((slot->advance.x + 32) >> 6);
  // FreeType measures bitmap_top upwards from the baseline; top counts down from the cell's upper
  // edge. An ascent of 18 and a bitmap_top of 15 give 3.
  int left = slot->bitmap_left, top = ascent - slot->bitmap_top;
  int width = static_cast<int>(bm.width), rows = static_cast<int>(bm.rows);
  if (centring_ && !vertical) {
    // One-byte characters are centred in half the width: w = 24, bitmap width 6 and left 1 give
    // (12 - 6 - 1) / 2 = 2.
    const int c = code > 0xFF ? w : w / 2;
    left = std::max(0, c - width - left) / 2;
  }
  std::vector<uint8_t> cov;
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer && width > 0 && rows > 0) {
    cov.resize(static_cast<size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
      // Rows are pitch bytes apart, which may exceed the width or be negative.
      const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      for (int x = 0; x < width; ++x) cov[static_cast<size_t>(y) * width + x] = Factor(src[x]);
    }
  } else {
    width = rows = 0;
  }
  if (turned) {
    // Pixel (u, v) of the horizontal cell goes to (h - 1 - v, u).
    std::vector<uint8_t> rot(cov.size());
    for (int j = 0; j < width; ++j)
      for (int i = 0; i < rows; ++i)
        rot[static_cast<size_t>(j) * rows + i] = cov[static_cast<size_t>(rows - 1 - i) * width + j];
    cov = std::move(rot);
    // Worked out before the swap, while rows is still the unturned height: h = 24, top = 5, rows =
    // 14 gives 5.
    const int new_left = h - top - rows, new_top = left;
    std::swap(width, rows);
    left = new_left;
    top = new_top;
    g.advance = {w, adv != 0 ? adv : h};
  } else if (upright) {
    int vadv = 0;
    FT_Fixed a = 0;
    // This advance is in 16.16 fixed point, hence the rounding by 0x8000. Without vertical metrics
    // the pen moves by w, the em's height here.
    if (FT_HAS_VERTICAL(ft) && FT_Get_Advance(ft, gid, FT_LOAD_VERTICAL_LAYOUT, &a) == 0)
      vadv = static_cast<int>((std::abs(a) + 0x8000) >> 16);
    g.advance = {w, vadv != 0 ? vadv : w};
  } else {
    g.advance = {adv != 0 ? adv : w, h};
  }
  g.left = left;
  g.top = top;
  g.width = width;
  g.rows = rows;
  g.coverage = std::move(cov);
  return g;
}

TSystemFont::Advance TSystemFont::DrawGlyph(TARGB8888* surface, int code, int w, int h,
                                            uint32_t colour, bool vertical, int x, int y) {
  if (w < 1 || h < 1) return {};
  // The one-byte and two-byte spaces need no face, so they advance even when none was found.
  if (code == 0x20) return {w / 2, h};
  if (code == 0x8140) return {w, h};
  const Glyph& g = GlyphOf(code, w, h, vertical);
  // Measuring still goes through the cache, so drawing the same glyph afterwards finds it ready.
  if ((colour >> 24) == 0 || g.coverage.empty() || !surface || surface->Empty()) return g.advance;
  const int64_t x0 = static_cast<int64_t>(x) + g.left, y0 = static_cast<int64_t>(y) + g.top;
  // Clips the glyph to the surface: x0 = -3 with a glyph 10 wide on a surface 5 wide draws columns
  // 3 to 7.
  const int i0 = static_cast<int>(std::clamp<int64_t>(-x0, 0, g.width));
  const int j0 = static_cast<int>(std::clamp<int64_t>(-y0, 0, g.rows));
  const int i1 = static_cast<int>(std::clamp<int64_t>(surface->Width() - x0, 0, g.width));
  const int j1 = static_cast<int>(std::clamp<int64_t>(surface->Height() - y0, 0, g.rows));
  for (int j = j0; j < j1; ++j)
    BlendRow(surface->Row(static_cast<int>(y0 + j)) + (x0 + i0),
             g.coverage.data() + static_cast<size_t>(j) * g.width + i0, i1 - i0, colour);
  return g.advance;
}

}  // namespace kel
