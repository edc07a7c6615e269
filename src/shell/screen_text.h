// Text the shell draws itself into a frame (the script-error screen, the
// start-up progress line): one font at one pixel size through FreeType,
// anti-aliased, the font found by name through fontconfig (so "ＭＳ ゴシック"
// finds its stand-in).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class ScreenText {
 public:
  ScreenText();
  ~ScreenText();
  ScreenText(const ScreenText&) = delete;
  ScreenText& operator=(const ScreenText&) = delete;

  // familyUtf8 at pixelHeight; false when no font file could be opened (the
  // text is then not drawn).
  bool Open(std::string_view familyUtf8, int pixelHeight);
  bool ready() const { return face_ != nullptr; }
  int pixelHeight() const { return pixelHeight_; }

  // Draws CP932 text with the top of its line at (x, y) in colour (0xRRGGBB);
  // with a background the line's cell is filled with it first (an opaque
  // text background). Pixels outside the frame are left alone. Returns the
  // width drawn.
  int Draw(uint32_t* pixels, int width, int height, int stride, int x, int y,
           std::string_view cp932, uint32_t colour, std::optional<uint32_t> background);

 private:
  struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
  };
  const Glyph& GlyphOf(uint32_t codePoint);

  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int pixelHeight_ = 0;
  int ascent_ = 0;
  std::map<uint32_t, Glyph> glyphs_;
};

}  // namespace kel
