// Float drawing coordinates to integers. Positions are truncated toward zero,
// extents rounded to nearest with halves to even. Both saturate to the int32
// range (NaN gives 0), so absurd coordinates from scripts never overflow.
#pragma once
#include <cmath>
#include <cstdint>

namespace kel {

inline int32_t SaturateToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

inline int32_t TruncSat(double v) { return SaturateToInt(std::trunc(v)); }

// Halves go to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int32_t RoundSat(double v) {
  if (std::isnan(v)) return 0;
  double r = std::floor(v);
  double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return SaturateToInt(r);
}

// Left, top, right, bottom; right and bottom exclusive.
struct FloatRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};

}  // namespace kel
