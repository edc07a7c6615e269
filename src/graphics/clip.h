// The clipping rules of the drawing operations, on float rectangles. Each
// returns false when nothing is to be drawn.
#pragma once
#include <cstdint>

#include "graphics/coords.h"

namespace kel {

// Integer area of an operation after clipping: read at (sx, sy), written at
// (x, y), w x h pixels, all inside both surfaces.
struct ClipBox {
  int sx = 0, sy = 0, x = 0, y = 0, w = 0, h = 0;
};

// Less than one pixel across either way (a NaN extent counts as none).
bool TooSmall(const FloatRect& r);

// Plain clipping of a source rectangle drawn at (dx, dy), for a source of
// sw x sh and a destination of dw x dh. On success src and dx, dy are clipped.
bool PlainClip(float& dx, float& dy, FloatRect& src, int sw, int sh, int dw, int dh);

// Receiver clipping of a rectangle against a w x h surface.
bool ReceiverClip(FloatRect& r, int w, int h);

// Stretch clipping of a destination and a source rectangle against their
// surfaces; both are moved together by linear interpolation.
bool StretchClip(FloatRect& dst, FloatRect& src, int sw, int sh, int dw, int dh);

// The integer area of a plainly clipped rectangle: positions truncated, the
// extents rounded (halves to even) and, for safety against float edge cases,
// kept inside both surfaces.
ClipBox BoxOf(float dx, float dy, const FloatRect& src, int sw, int sh, int dw, int dh);

// Row range [first, last) of a box at destination row y and height h under a
// row window.
struct RowRange {
  int first = 0, last = 0;
};
RowRange RowsOf(int y, int h, int window_top, int window_bottom);

}  // namespace kel
