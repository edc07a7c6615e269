#include "graphics/movie_picture.h"

#include <algorithm>
#include <cstring>

namespace kel {

bool MovieOverlay::Draw(const MoviePicture& movie, TARGB8888& target, int* top, int* bottom) {
  const TARGB8888* picture = movie.Picture();
  if (!picture || picture->Empty() || target.Empty()) return false;
  const uint64_t serial = movie.Serial();
  if (drawn_ && serial == serial_) return false;
  const bool whole = !drawn_ && movie.FillsScreen();
  drawn_ = true;
  serial_ = serial;
  if (whole) std::fill(target.Pixels(), target.Pixels() + size_t(target.Width()) * target.Height(), 0xFF000000u);
  // The picture clipped to the screen, copied row by row (exact, every
  // column, whatever the width).
  const int x0 = std::max(0, movie.Left()), y0 = std::max(0, movie.Top());
  const int x1 = static_cast<int>(std::min<int64_t>(target.Width(), int64_t{movie.Left()} + picture->Width()));
  const int y1 = static_cast<int>(std::min<int64_t>(target.Height(), int64_t{movie.Top()} + picture->Height()));
  if (whole) {
    *top = 0;
    *bottom = target.Height();
  } else {
    *top = y0;
    *bottom = std::max(y0, y1);
  }
  if (x0 < x1 && y0 < y1) {
    for (int y = y0; y < y1; ++y)
      std::memcpy(target.Row(y) + x0, picture->Row(y - movie.Top()) + (x0 - movie.Left()),
                  static_cast<size_t>(x1 - x0) * 4);
  }
  target.Touch();
  return *bottom > *top;
}

}  // namespace kel
