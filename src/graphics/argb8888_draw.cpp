// The drawing operations of TARGB8888: clipping, the row loop with its row
// window and interlace, and the choice of kernel. The per-pixel arithmetic is
// in the kernels (pixel_kernels.h).
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/argb8888.h"
#include "graphics/clip.h"
#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

constexpr bool ValidMode(int mode) { return mode >= 1 && mode <= 7; }

// True when destination row y is written under the interlace state given.
inline bool RowWritten(int y, bool interlace, int parity) { return !interlace || (y & 1) == parity; }

// Calls fn(j) for every row j of [rows) whose row y + j of dest is written
// (all of them unless dest is interlaced). bottom_up walks the rows from the
// last to the first.
template <class Fn>
void ForRows(const TARGB8888& dest, int y, RowRange rows, Fn fn, bool bottom_up = false) {
  const bool il = dest.Interlaced();
  const int parity = dest.InterlaceParity();
  if (bottom_up) {
    for (int j = rows.last - 1; j >= rows.first; --j)
      if (RowWritten(y + j, il, parity)) fn(j);
    return;
  }
  for (int j = rows.first; j < rows.last; ++j)
    if (RowWritten(y + j, il, parity)) fn(j);
}

// A surface drawn onto itself where the area read and the area written share
// pixels: the result must be that of drawing from a copy taken before the
// draw, whatever the kernel. Rows are then walked so that no source row is
// written before it is read (bottom-up when the picture moves down), and each
// source row is copied out before the kernel writes over it.
bool SelfOverlap(const TARGB8888* self, const TARGB8888* dest, const ClipBox& b) {
  return self == dest && b.x < b.sx + b.w && b.sx < b.x + b.w && b.y < b.sy + b.h &&
         b.sy < b.y + b.h;
}

// The scratch row of a self-draw, kept rather than allocated for every row.
const uint32_t* CopiedRow(const uint32_t* row, int n) {
  thread_local std::vector<uint32_t> line;
  line.assign(row, row + n);
  return line.data();
}

// Mode 2 from an opaque source at full opacity copies instead (an opaque
// source mixed with a = 127 would stop short of its own colour).
int EffectiveMode(int mode, int opacity, bool source_transparent) {
  mode &= 0x7F;
  if (mode == kBmAlpha && !source_transparent && opacity == 255) mode = kBmCopy;
  return mode;
}

}  // namespace

void TARGB8888::Draw(TARGB8888* dest, float dx, float dy, const FloatRect& src) const {
  DrawEx(dest, dx, dy, src, kBmCopy, 255, 0xFFFFFF, 0, RowWindow{});
}

void TARGB8888::DrawEx(TARGB8888* dest, float dx, float dy, const FloatRect& src_rect, int mode,
                       int opacity, uint32_t multiply, uint32_t add, RowWindow window) const {
  if (!dest || opacity <= 0 || Empty() || dest->Empty()) return;
  opacity = std::min(opacity, 255);
  FloatRect s = src_rect;
  if (!PlainClip(dx, dy, s, width_, height_, dest->width_, dest->height_)) return;
  ClipBox b = BoxOf(dx, dy, s, width_, height_, dest->width_, dest->height_);
  if (b.w < 2 || b.h < 1) return;
  mode = EffectiveMode(mode, opacity, has_transparency_);
  if (!ValidMode(mode)) return;
  const int n = b.w & ~1;
  multiply &= 0xFFFFFF;
  add &= 0xFFFFFF;
  const bool exact = mode == kBmCopy && multiply == 0xFFFFFF && add == 0 && opacity == 255;
  const px::Modulation m = px::MakeModulation(multiply, add, opacity);
  const PixelKernels& k = Kernels();
  const RowRange rows = RowsOf(b.y, b.h, window.top, window.bottom);
  if (exact && !dest->Interlaced() && n == width_ && n == dest->width_ && rows.last > rows.first) {
    // Whole rows of equally wide surfaces: one block (memmove also serves a
    // surface moved within itself).
    std::memmove(dest->Row(b.y + rows.first), Row(b.sy + rows.first),
                 static_cast<size_t>(n) * 4 * (rows.last - rows.first));
    return;
  }
  const bool self = SelfOverlap(this, dest, b);
  ForRows(
      *dest, b.y, rows,
      [&](int j) {
        const uint32_t* s_row = Row(b.sy + j) + b.sx;
        if (self) s_row = CopiedRow(s_row, n);
        uint32_t* d_row = dest->Row(b.y + j) + b.x;
        if (exact)
          k.copy(d_row, s_row, n);
        else
          k.blend(mode, d_row, s_row, n, m);
      },
      self && b.y > b.sy);
}

void TARGB8888::StretchDraw(TARGB8888* dest, const FloatRect& dst_rect, const FloatRect& src_rect,
                            int mode, int opacity, uint32_t multiply, uint32_t add,
                            RowWindow window) const {
  if (!dest || opacity <= 0) return;
  if (dst_rect.right - dst_rect.left == src_rect.right - src_rect.left &&
      dst_rect.bottom - dst_rect.top == src_rect.bottom - src_rect.top) {
    DrawEx(dest, dst_rect.left, dst_rect.top, src_rect, mode, opacity, multiply, add, window);
    return;
  }
  if (Empty() || dest->Empty()) return;
  if (dest == this) {
    // Stretched rows read source rows in an order of their own: a surface
    // stretched onto itself is drawn from a copy.
    TARGB8888 copy;
    copy.Assign(this);
    copy.StretchDraw(dest, dst_rect, src_rect, mode, opacity, multiply, add, window);
    return;
  }
  opacity = std::min(opacity, 255);
  FloatRect d = dst_rect, s = src_rect;
  if (!StretchClip(d, s, width_, height_, dest->width_, dest->height_)) return;
  const int dw = TruncSat(static_cast<double>(d.right) - d.left);
  const int dh = TruncSat(static_cast<double>(d.bottom) - d.top);
  if (dw < 2 || dh < 1) return;
  mode = EffectiveMode(mode, opacity, has_transparency_);
  if (!ValidMode(mode)) return;
  // Fixed point with 10 fraction bits; nearest-lower sampling.
  const int64_t xstep = TruncSat((static_cast<double>(s.right) - s.left) * 1024 / dw);
  const int64_t ystep = TruncSat((static_cast<double>(s.bottom) - s.top) * 1024 / dh);
  const int64_t fx = TruncSat((s.left - std::trunc(static_cast<double>(s.left))) * 1024);
  const int64_t fy = TruncSat((s.top - std::trunc(static_cast<double>(s.top))) * 1024);
  const int sx0 = TruncSat(s.left), sy0 = TruncSat(s.top);
  const int x0 = std::clamp(TruncSat(d.left), 0, dest->width_);
  const int y0 = TruncSat(d.top);
  const int n = std::min(dw, dest->width_ - x0) & ~1;
  if (n < 2) return;
  // The renderer stretches every band of a frame anew: the scratch rows are
  // kept rather than allocated each time.
  thread_local std::vector<int> cols;
  thread_local std::vector<uint32_t> line;
  cols.resize(static_cast<size_t>(n));
  line.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    cols[i] = static_cast<int>(std::clamp<int64_t>(sx0 + ((fx + i * xstep) >> 10), 0, width_ - 1));
  const px::Modulation m = px::MakeModulation(multiply & 0xFFFFFF, add & 0xFFFFFF, opacity);
  const PixelKernels& k = Kernels();
  ForRows(*dest, y0, RowsOf(y0, dh, window.top, window.bottom), [&](int j) {
    const int y = y0 + j;
    if (y < 0 || y >= dest->height_) return;
    const int sy = static_cast<int>(std::clamp<int64_t>(sy0 + ((fy + j * ystep) >> 10), 0, height_ - 1));
    const uint32_t* s_row = Row(sy);
    for (int i = 0; i < n; ++i) line[i] = s_row[cols[i]];
    k.blend(mode, dest->Row(y) + x0, line.data(), n, m);
  });
}

void TARGB8888::FillRect(uint32_t colour, int mode, const FloatRect& rect, RowWindow window) {
  if (Empty() || !ValidMode(mode)) return;
  if (mode != kBmCopy && (colour >> 24) == 0) return;
  FloatRect r = rect;
  if (!ReceiverClip(r, width_, height_)) return;
  ClipBox b = BoxOf(r.left, r.top, r, width_, height_, width_, height_);
  if (b.w < 2 || b.h < 1) return;
  if (mode == kBmAlpha && (colour >> 24) == 255) mode = kBmCopy;
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  ForRows(*this, b.y, RowsOf(b.y, b.h, window.top, window.bottom),
          [&](int j) { k.fill(mode, Row(b.y + j) + b.x, n, colour); });
}

void TARGB8888::FillRectEx(uint32_t multiply, uint32_t add, int opacity, int mode,
                           const FloatRect& rect, RowWindow window) {
  const uint32_t c = px::AddColoursSaturated(multiply, add) |
                     static_cast<uint32_t>(std::clamp(opacity, 0, 255)) << 24;
  FillRect(c, mode, rect, window);
}

void TARGB8888::Fill(uint32_t colour, const FloatRect& rect) {
  FillRect(colour, kBmCopy, rect, RowWindow{});
}

void TARGB8888::Scroll(uint32_t fill_colour, float dx, float dy) {
  if (Empty()) return;
  TARGB8888 copy;
  copy.Assign(this);
  Fill(fill_colour, Bounds());
  copy.Draw(this, dx, dy, copy.Bounds());
}

void TARGB8888::SetAlpha(int alpha, const FloatRect& rect) {
  if (Empty()) return;
  FloatRect r = rect;
  if (!ReceiverClip(r, width_, height_)) return;
  ClipBox b = BoxOf(r.left, r.top, r, width_, height_, width_, height_);
  if (b.w < 2 || b.h < 1) return;
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  ForRows(*this, b.y, RowsOf(b.y, b.h, INT32_MIN, INT32_MAX),
          [&](int j) { k.set_alpha(Row(b.y + j) + b.x, n, a); });
}

void TARGB8888::BlendHalf(TARGB8888* dest, float dx, float dy, const FloatRect& src) const {
  if (!dest || Empty() || dest->Empty()) return;
  FloatRect s = src;
  if (!PlainClip(dx, dy, s, width_, height_, dest->width_, dest->height_)) return;
  ClipBox b = BoxOf(dx, dy, s, width_, height_, dest->width_, dest->height_);
  if (b.w < 2 || b.h < 1) return;
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  const bool self = SelfOverlap(this, dest, b);
  ForRows(
      *dest, b.y, RowsOf(b.y, b.h, INT32_MIN, INT32_MAX),
      [&](int j) {
        const uint32_t* s_row = Row(b.sy + j) + b.sx;
        k.blend_half(dest->Row(b.y + j) + b.x, self ? CopiedRow(s_row, n) : s_row, n);
      },
      self && b.y > b.sy);
}

namespace {

// Clipping shared by the cross-fade and the rule fade: plain clipping against
// the receiver a and dest, and the rectangle kept inside target b too, which
// is read at the same coordinates as a.
bool FadeBox(const TARGB8888& a, const TARGB8888& dest, const TARGB8888& b, float dx, float dy,
             const FloatRect& rect, bool rule, ClipBox& box) {
  FloatRect s = rect;
  if (!PlainClip(dx, dy, s, a.Width(), a.Height(), dest.Width(), dest.Height())) return false;
  if (rule && (dx + (s.right - s.left) > b.Width() || dy + (s.bottom - s.top) > b.Height()))
    return false;
  s.right = std::min(s.right, static_cast<float>(b.Width()));
  s.bottom = std::min(s.bottom, static_cast<float>(b.Height()));
  if (TooSmall(s)) return false;
  box = BoxOf(dx, dy, s, std::min(a.Width(), b.Width()), std::min(a.Height(), b.Height()),
              dest.Width(), dest.Height());
  return box.w >= 2 && box.h >= 1;
}

}  // namespace

void TARGB8888::CrossFade(TARGB8888* dest, const TARGB8888* target, float dx, float dy,
                          const FloatRect& rect, int level) const {
  if (!dest || !target || Empty() || dest->Empty() || target->Empty()) return;
  ClipBox b;
  if (!FadeBox(*this, *dest, *target, dx, dy, rect, false, b)) return;
  const int f = (255 - std::clamp(level, 0, 255)) / 2;
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  ForRows(*dest, b.y, RowsOf(b.y, b.h, INT32_MIN, INT32_MAX), [&](int j) {
    k.cross_fade(dest->Row(b.y + j) + b.x, Row(b.sy + j) + b.sx, target->Row(b.sy + j) + b.sx, n,
                 f);
  });
}

void TARGB8888::RuleFade(TARGB8888* dest, const TARGB8888* target, float dx, float dy,
                         const FloatRect& rect, int level) const {
  if (level < 1 || !dest || !target || Empty() || dest->Empty() || target->Empty()) return;
  ClipBox b;
  if (!FadeBox(*this, *dest, *target, dx, dy, rect, true, b)) return;
  const int threshold = std::min(level, 255) * 288 / 255 - 32;
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  ForRows(*dest, b.y, RowsOf(b.y, b.h, INT32_MIN, INT32_MAX), [&](int j) {
    k.rule_fade(dest->Row(b.y + j) + b.x, Row(b.sy + j) + b.sx, target->Row(b.sy + j) + b.sx, n,
                threshold);
  });
}

void TARGB8888::ApplyEffect(int effect, TARGB8888* dest, uint32_t colour,
                            const FloatRect& rect) const {
  if (!dest || Empty() || dest->Empty()) return;
  // The destination is written at the receiver's coordinates: clip against
  // both surfaces.
  FloatRect r = rect;
  if (!ReceiverClip(r, std::min(width_, dest->width_), std::min(height_, dest->height_))) return;
  ClipBox b = BoxOf(r.left, r.top, r, std::min(width_, dest->width_),
                    std::min(height_, dest->height_), dest->width_, dest->height_);
  if (b.w < 2 || b.h < 1) return;
  const auto e = static_cast<px::Effect>(effect);
  const px::EffectConsts c = px::MakeEffectConsts(e, colour);
  const int n = b.w & ~1;
  const PixelKernels& k = Kernels();
  ForRows(*dest, b.y, RowsOf(b.y, b.h, INT32_MIN, INT32_MAX), [&](int j) {
    k.effect(e, dest->Row(b.y + j) + b.x, Row(b.sy + j) + b.sx, n, c);
  });
}

void TARGB8888::Tint(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const {
  ApplyEffect(static_cast<int>(px::Effect::kTint), dest, colour, rect);
}
void TARGB8888::AddColour(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const {
  ApplyEffect(static_cast<int>(px::Effect::kAddColour), dest, colour, rect);
}
void TARGB8888::Invert(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const {
  ApplyEffect(static_cast<int>(px::Effect::kInvert), dest, colour, rect);
}
void TARGB8888::MultiplyColour(TARGB8888* dest, uint32_t colour, const FloatRect& rect) const {
  ApplyEffect(static_cast<int>(px::Effect::kMultiplyColour), dest, colour, rect);
}

void TARGB8888::Shrink(TARGB8888* dest, int bw, int bh, int left, int top, int right, int bottom,
                       int dest_x, int dest_y) const {
  if (!dest || Empty() || dest->Empty() || bw < 1 || bh < 1) return;
  // Blocks are kept inside the source and output pixels inside dest.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (right <= left || bottom <= top || dest_x < 0 || dest_y < 0) return;
  const int cols = std::min((right - left) / bw, dest->width_ - dest_x);
  const int rows = std::min((bottom - top) / bh, dest->height_ - dest_y);
  const uint32_t count = static_cast<uint32_t>(bw) * static_cast<uint32_t>(bh);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      uint64_t sum[3] = {0, 0, 0};
      for (int y = top + j * bh; y < top + (j + 1) * bh; ++y) {
        const uint32_t* p = Row(y) + left + i * bw;
        for (int x = 0; x < bw; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += px::Ch(p[x], c);
      }
      dest->Row(dest_y + j)[dest_x + i] =
          px::Pack(static_cast<int>((sum[0] / count) & 0xFF), static_cast<int>((sum[1] / count) & 0xFF),
                   static_cast<int>((sum[2] / count) & 0xFF), 0);
    }
  }
}

}  // namespace kel
