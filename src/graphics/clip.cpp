/*
 * Cuts source and destination rectangles to their surfaces and turns the result into whole pixels.
 * PlainClip serves unscaled drawing, StretchClip scaled drawing and ReceiverClip a single
 * rectangle; BoxOf then makes an integer box and RowsOf narrows its rows to a window. The clip
 * functions change their arguments in place even when they return false, so the rectangles are
 * usable only after true.
 */
#include "graphics/clip.h"

#include <algorithm>
#include <utility>

namespace kel {
namespace {

void Order(FloatRect& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

// The value at g of the line through (a0, b0) and (a1, b1), as the source
// edge that goes with destination edge g.
float Lerp(double g, double a0, double a1, double b0, double b1) {
  // For a destination from -10 to 30 and a source from 0 to 40, g = 0 gives (10 * 40 + 30 * 0) /
  // 40 = 10. StretchClip rejects extents under one pixel first, so a1 - a0 is not zero.
  return static_cast<float>(((g - a0) * b1 + (a1 - g) * b0) / (a1 - a0));
}

// Clips [a0, a1] to [0, limit] and moves b0, b1 along with it.
void ClipAxis(float& a0, float& a1, float& b0, float& b1, int limit) {
  const float o0 = a0, o1 = a1, p0 = b0, p1 = b1;
  if (o0 < 0) {
    b0 = Lerp(0, o0, o1, p0, p1);
    a0 = 0;
  }
  if (o1 > limit) {
    b1 = Lerp(limit, o0, o1, p0, p1);
    a1 = static_cast<float>(limit);
  }
}

// Clips a to [0, w] x [0, h] and moves the edges of b along with it.
void ClipAlong(FloatRect& a, FloatRect& b, int w, int h) {
  ClipAxis(a.left, a.right, b.left, b.right, w);
  ClipAxis(a.top, a.bottom, b.top, b.bottom, h);
}

// Wholly beyond a w x h surface.
bool Outside(const FloatRect& r, int w, int h) {
  return r.left > w || r.top > h || r.right < 0 || r.bottom < 0;
}

}  // namespace

bool TooSmall(const FloatRect& r) { return !(r.right - r.left >= 1) || !(r.bottom - r.top >= 1); }

bool PlainClip(float& dx, float& dy, FloatRect& s, int sw, int sh, int dw, int dh) {
  Order(s);
  if (TooSmall(s) || Outside(s, sw, sh)) return false;
  if (s.left < 0) {
    // Moving the destination by the part cut off keeps the remaining pixels in place: s.left = -5
    // with dx = 10 becomes 0 with 15.
    dx -= s.left;
    s.left = 0;
  }
  if (s.top < 0) {
    dy -= s.top;
    s.top = 0;
  }
  s.right = std::min(s.right, static_cast<float>(sw));
  s.bottom = std::min(s.bottom, static_cast<float>(sh));
  if (dx > dw || dy > dh || dx + (s.right - s.left) < 0 || dy + (s.bottom - s.top) < 0) return false;
  if (dx < 0) {
    s.left -= dx;
    dx = 0;
  }
  if (dy < 0) {
    s.top -= dy;
    dy = 0;
  }
  if (dx + (s.right - s.left) > dw) s.right -= dx + (s.right - s.left) - dw;
  if (dy + (s.bottom - s.top) > dh) s.bottom -= dy + (s.bottom - s.top) - dh;
  return !TooSmall(s);
}

bool ReceiverClip(FloatRect& r, int w, int h) {
  Order(r);
  if (TooSmall(r)) return false;
  r.left = std::max(0.0f, r.left);
  r.top = std::max(0.0f, r.top);
  r.right = std::min(static_cast<float>(w), r.right);
  r.bottom = std::min(static_cast<float>(h), r.bottom);
  // A rectangle beyond the surface has crossed edges by now: 50 to 60 on a width of 40 became 50
  // to 40, which left > w catches.
  return !Outside(r, w, h);
}

bool StretchClip(FloatRect& d, FloatRect& s, int sw, int sh, int dw, int dh) {
  Order(d);
  Order(s);
  if (TooSmall(d) || TooSmall(s) || Outside(d, dw, dh)) return false;
  ClipAlong(d, s, dw, dh);
  // The first cut moved the source along, so it is tested again before its extents become the
  // divisor in the second cut.
  if (TooSmall(d) || TooSmall(s) || Outside(s, sw, sh)) return false;
  ClipAlong(s, d, sw, sh);
  return true;
}

ClipBox BoxOf(float dx, float dy, const FloatRect& s, int sw, int sh, int dw, int dh) {
  ClipBox b;
  b.sx = std::clamp(TruncSat(s.left), 0, sw);
  b.sy = std::clamp(TruncSat(s.top), 0, sh);
  b.x = std::clamp(TruncSat(dx), 0, dw);
  b.y = std::clamp(TruncSat(dy), 0, dh);
  // A width of 10.6 rounds to 11, but from sx = 90 in a source 100 wide only 10 pixels remain, so
  // 10 is the most it can be.
  b.w = std::min({RoundSat(static_cast<double>(s.right) - s.left), sw - b.sx, dw - b.x});
  b.h = std::min({RoundSat(static_cast<double>(s.bottom) - s.top), sh - b.sy, dh - b.y});
  return b;
}

RowRange RowsOf(int y, int h, int window_top, int window_bottom) {
  // The differences are taken in 64 bits so that they cannot overflow. A box at y = 30 with 20
  // rows under the window 40 to 80 gives rows 10 to 20; without overlap the range stays 0 to 0.
  int64_t first = std::max<int64_t>(0, static_cast<int64_t>(window_top) - y);
  int64_t last = std::min<int64_t>(h, static_cast<int64_t>(window_bottom) - y);
  RowRange r;
  if (last > first) {
    r.first = static_cast<int>(first);
    r.last = static_cast<int>(last);
  }
  return r;
}

}  // namespace kel
