/*
 * Computes the value, rectangle or colour between two animation keys. CurveRect handles the
 * stepping curve itself and sends the four edges of any other curve through CurveValue one by one;
 * MixColour works apart from them in whole numbers.
 */
#include "graphics/anim_curves.h"

#include <cmath>
#include <cstdlib>

#include "graphics/easing.h"
#include "graphics/pixel_math.h"

namespace kel::anim {

float CurveValue(int curve, int16_t p16, int16_t k16, int16_t q16, int16_t r16, float t,
                 const CurveRandom& random) {
  const float p = p16, k = k16, q = q16, r = r16;
  switch (curve) {
    case 1:
      return q16 == k16 ? k : k + (q - k) * t;
    case 2: {
      // The B-spline does not pass through its keys: with 0, 0, 60, 60 it starts at 10 and is at
      // 30 halfway.
      if (p16 == k16 && k16 == q16 && q16 == r16) return k;
      const float u = 1 - t, t2 = t * t, t3 = t2 * t;
      return (u * u * u * p + (3 * t3 - 6 * t2 + 4) * k + (-3 * t3 + 3 * t2 + 3 * t + 1) * q +
              t3 * r) / 6;
    }
    case 3:
      return k + (q - k) * easing::EaseOutWeight(t) / 1024;
    case 4:
      return k + (q - k) * easing::EaseInWeight(t) / 1024;
    case 5: {
      // A value that holds between equal neighbours stays still; the slopes below would otherwise
      // make it bulge.
      if (k16 == q16 && p16 == r16) return k;
      float mk = q - p, mq = r - k;
      // Smaller slopes keep a holding value near its key: for 60, 100, 100, 180 they are 10 and
      // 20, and the midpoint is 98.75.
      if (k16 == q16) {
        mk /= 4;
        mq /= 4;
      }
      const float u = 1 - t;
      return k * (1 + 2 * t) * u * u + q * t * t * (3 - 2 * t) + mk * t * u * u + mq * t * t * (t - 1);
    }
    case 6:
      return k + (q - k) * easing::EaseOutWeight(t) / 1024 +
             t * static_cast<float>(random(40) - 20);
    default:
      return k;
  }
}

FloatRect CurveRect(int curve, const std::array<int16_t, 4>& p, const std::array<int16_t, 4>& k,
                    const std::array<int16_t, 4>& q, const std::array<int16_t, 4>& r, float t,
                    const CurveRandom& random) {
  if (curve == 7) {
    // Stepping: the rectangle moves in whole steps of its own size (sprite
    // sheets).
    const int w = std::max(1, std::abs(k[2] - k[0]));
    const int h = std::max(1, std::abs(k[3] - k[1]));
    const float left = k[0] + static_cast<float>(w) * std::trunc((q[0] - k[0]) * t / w);
    const float top = k[1] + static_cast<float>(h) * std::trunc((q[1] - k[1]) * t / h);
    return {left, top, left + w, top + h};
  }
  float v[4];
  for (int i = 0; i < 4; ++i) v[i] = CurveValue(curve, p[i], k[i], q[i], r[i], t, random);
  return {v[0], v[1], v[2], v[3]};
}

uint32_t MixColour(uint32_t k, uint32_t q, int s) {
  int ch[3];
  // s runs from 0 (all k) to 255 (all q). From 0 to 200 with s 100 gives 20000 / 255 = 78.
  for (int c = 0; c < 3; ++c) ch[c] = (px::Ch(k, c) * (255 - s) + px::Ch(q, c) * s) / 255;
  return px::Pack(ch[0], ch[1], ch[2], 0);
}

}  // namespace kel::anim
