// Small helpers for the graphics tests: surfaces of one colour, pixel dumps.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "graphics/argb8888.h"

namespace kel::test {

// Fills s (w x h) with one colour and recomputes its transparency flag.
inline void MakeSurface(TARGB8888& s, int w, int h, uint32_t colour) {
  s.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.SetPixel(x, y, colour);
  s.UpdateTransparency();
}

inline std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", v);
  return b;
}

}  // namespace kel::test
