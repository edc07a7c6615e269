/*
 * Turns the time left in a tween into blended values through two lazily built tables of the 2.4
 * power. Progress gives a position from remaining time, and Interp mixes two integers by it, with
 * weights that add up to 1024. The float weights use their own 1024-entry tables, picked by a
 * rounded, clamped index.
 */
#include "graphics/easing.h"

#include <array>
#include <cmath>

#include "graphics/coords.h"

namespace kel::easing {

namespace {

// k of the layer curves: round(x^2.4 / 16384) for x = 0..1024.
const std::array<int32_t, 1025>& LayerWeights() {
  static const std::array<int32_t, 1025> table = [] {
    std::array<int32_t, 1025> t{};
    for (int x = 0; x <= 1024; ++x) t[x] = RoundSat(std::pow(static_cast<double>(x), 2.4) / 16384);
    return t;
  }();
  return table;
}

struct AnimTables {
  std::array<float, 1024> out, in;
};

const AnimTables& AnimWeights() {
  static const AnimTables tables = [] {
    AnimTables t;
    for (int i = 0; i < 1024; ++i) {
      t.in[i] = static_cast<float>(std::pow(static_cast<double>(i), 2.4) / 16384);
      t.out[i] = static_cast<float>(1024 - std::pow(static_cast<double>(1023 - i), 2.4) / 16384);
    }
    return t;
  }();
  return tables;
}

int Index(float t) {
  const int i = RoundSat(static_cast<double>(t) * 1023);
  return i < 0 ? 0 : (i > 1023 ? 1023 : i);
}

}  // namespace

int32_t Progress(int32_t remaining, int32_t duration) {
  if (duration <= 0) return 1024;
  // The quotient is truncated: 250 of 1000 left gives 1024 - 256 = 768, and 1 of 3000 left already
  // gives 1024.
  return static_cast<int32_t>(1024 - static_cast<int64_t>(remaining) * 1024 / duration);
}

int32_t Interp(int32_t a, int32_t b, int curve, int32_t c) {
  if (a == b || c < 1) return a;
  if (c > 1023) return b;
  const int64_t A = a, B = b;
  switch (curve) {
    case 0:
      return a;  // the value jumps at the end
    case 3: {
      // The table is read backwards and weights a. From 0 to 100 at c = 512, k is 194, so this
      // curve gives 81 where curve 4 gives 18.
      const int64_t k = LayerWeights()[1024 - c];
      return static_cast<int32_t>((A * k + B * (1024 - k)) / 1024);
    }
    case 4: {
      const int64_t k = LayerWeights()[c];
      return static_cast<int32_t>((A * (1024 - k) + B * k) / 1024);
    }
    default:
      return static_cast<int32_t>((A * (1024 - c) + B * c) / 1024);
  }
}

int32_t CurveWeight(int32_t x) { return LayerWeights()[static_cast<size_t>(x < 0 ? 0 : x > 1024 ? 1024 : x)]; }

float EaseOutWeight(float t) { return AnimWeights().out[Index(t)]; }
float EaseInWeight(float t) { return AnimWeights().in[Index(t)]; }

}  // namespace kel::easing
