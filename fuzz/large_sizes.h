// Picture sizes the image targets also declare in their inputs' headers, so
// that every run tries the size checks and the pixel budget: at the side
// limit, at the budget, just past it, and past the side limit.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kel::fuzz {

struct DeclaredSize {
  uint32_t width, height;
};

inline constexpr DeclaredSize kLargeSizes[] = {
    {16384, 16384}, {8192, 4096}, {8192, 4097}, {16384, 2048},
    {16385, 1},     {1, 16384},   {4096, 4096}, {65535, 65535},
};

// The size chosen by the input's last byte (its low three bits).
inline DeclaredSize LargeSizeFor(const uint8_t* data, size_t size) {
  constexpr size_t n = sizeof kLargeSizes / sizeof kLargeSizes[0];
  static_assert(n == 8);
  return kLargeSizes[size ? data[size - 1] & 7 : 0];
}

}  // namespace kel::fuzz
