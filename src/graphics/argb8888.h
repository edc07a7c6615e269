// TARGB8888: every picture of the engine. A pixel is one 32-bit word
// 0xAARRGGBB (bytes B, G, R, A in memory) with straight alpha, 255 opaque.
// The receiver of a drawing operation is its source; dest is another surface
// (or the same one). Every operation clips, works on pairs of pixels (an odd
// width leaves its last column undrawn) and obeys the interlace state of the
// surface it writes. Blend modes: 1 copy, 2 alpha, 3 screen, 4 multiply,
// 5 difference, 6 lighten, 7 darken; other values draw nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/coords.h"
#include "storage/memory_stream.h"

namespace kel {

inline constexpr int kBmCopy = 1;
inline constexpr int kBmAlpha = 2;
inline constexpr int kBmScreen = 3;
inline constexpr int kBmMultiply = 4;
inline constexpr int kBmDifference = 5;
inline constexpr int kBmLighten = 6;
inline constexpr int kBmDarken = 7;

// The row window of an operation: only destination rows in [top, bottom) are
// written. The default window of Draw and Fill is rows 0 to 1024, so on a
// taller surface they leave the rows below 1024 alone (kept on purpose).
struct RowWindow {
  int top = 0;
  int bottom = 1024;
};

class TARGB8888 {
 public:
  TARGB8888();
  TARGB8888(const TARGB8888&) = delete;
  TARGB8888& operator=(const TARGB8888&) = delete;

  // --- the picture ---
  // Discards the pixels and makes a width x height surface of 0x00000000
  // (empty when either side is below 1).
  void SetSize(int width, int height);
  void Release();
  // Deep copy of the pixels and the has-transparency flag; nothing for null.
  void Assign(const TARGB8888* source);
  // Replaces the picture by the given pixels (width * height words).
  void AssignPixels(int width, int height, std::vector<uint32_t> pixels);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0; }
  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, uint32_t p) { Row(y)[x] = p; }

  // A 24-bit number that changes whenever the picture does (no two pictures
  // share one while they live, short of the counter wrapping).
  uint32_t ChangeStamp() const { return stamp_; }
  // Takes a fresh stamp after pixels were changed directly.
  void Touch();

  // Interlaced drawing: while on, every drawing operation into this surface
  // writes only its rows whose index parity equals parity (the compositor
  // turns it on for the frames it composes interlaced).
  void SetInterlace(bool on, int parity) {
    interlace_ = on;
    parity_ = static_cast<uint8_t>(parity & 1);
  }
  bool Interlaced() const { return interlace_; }
  int InterlaceParity() const { return parity_; }
  bool HasTransparency() const { return has_transparency_; }
  void UpdateTransparency();

  // --- decoding ---
  // kind ".bmp", ".jpg" or ".png" (any case). Throws ImageError (message: the
  // kind followed by "の読み込みに失敗しました") when the data cannot be decoded;
  // a JPEG without start or end marker and an unknown kind leave it empty.
  void LoadFromStream(MemoryStream* stream, std::string_view kind);
  // The alpha of every pixel in the overlap becomes the mask BMP's 8-bit value.
  void LoadAlphaMask(MemoryStream* stream);
  // The same for a transition's rule: a mask of another size is scaled to
  // the surface (each pixel takes the mask value under it), so no part of
  // the screen is left without a rule.
  void LoadRuleMask(MemoryStream* stream);

  // --- drawing (see pixel_math.h for the formulas) ---
  void Draw(TARGB8888* dest, float dx, float dy, const FloatRect& src) const;
  void DrawEx(TARGB8888* dest, float dx, float dy, const FloatRect& src, int mode, int opacity,
              uint32_t multiply, uint32_t add, RowWindow rows) const;
  void StretchDraw(TARGB8888* dest, const FloatRect& dst, const FloatRect& src, int mode,
                   int opacity, uint32_t multiply, uint32_t add, RowWindow rows) const;
  void FillRect(uint32_t colour, int mode, const FloatRect& rect, RowWindow rows);
  void FillRectEx(uint32_t multiply, uint32_t add, int opacity, int mode, const FloatRect& rect,
                  RowWindow rows);
  void Fill(uint32_t colour, const FloatRect& rect);
  void Scroll(uint32_t fill_colour, float dx, float dy);
  void SetAlpha(int alpha, const FloatRect& rect);
  void BlendHalf(TARGB8888* dest, float dx, float dy, const FloatRect& src) const;
  void CrossFade(TARGB8888* dest, const TARGB8888* target, float dx, float dy,
                 const FloatRect& rect, int level) const;
  void RuleFade(TARGB8888* dest, const TARGB8888* target, float dx, float dy,
                const FloatRect& rect, int level) const;
  void Tint(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const;
  void AddColour(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const;
  void Invert(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const;
  void MultiplyColour(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const;
  void Shrink(TARGB8888* dest, int block_width, int block_height, int src_left, int src_top,
              int src_right, int src_bottom, int dest_x, int dest_y) const;

  // The whole surface as a rectangle.
  FloatRect Bounds() const {
    return {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  }

 private:
  void ApplyEffect(int effect, TARGB8888* dest, uint32_t colour, const FloatRect& rect) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
  uint32_t stamp_ = 0;
  bool has_transparency_ = true;
  bool interlace_ = false;
  uint8_t parity_ = 0;
};

}  // namespace kel
