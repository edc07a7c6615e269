#include "graphics/thumbnail.h"

#include <algorithm>

namespace kel {

ThumbnailPicture MakeThumbnail(const TARGB8888& screen, int width, int height) {
  if (screen.Empty()) return {};
  // A size of 0 or less would divide by zero, one above the screen's would
  // make blocks of no pixels.
  width = std::clamp(width, 1, screen.Width());
  height = std::clamp(height, 1, screen.Height());
  TARGB8888 small;
  small.SetSize(width, height);
  screen.Shrink(&small, screen.Width() / width, screen.Height() / height, 0, 0, screen.Width(),
                screen.Height(), 0, 0);
  ThumbnailPicture out;
  out.width = width;
  out.height = height;
  out.pixels.assign(small.Pixels(), small.Pixels() + static_cast<size_t>(width) * height);
  return out;
}

}  // namespace kel
