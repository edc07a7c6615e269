// Easing in 1/1024 steps, shared by image layers, animations and the camera:
// linear, fast start (curve 3) and slow start (curve 4) with the exponent 2.4.
#pragma once
#include <cstdint>

namespace kel::easing {

// Progress in 1/1024 of a tween whose `remaining` of `duration` milliseconds
// are left: 1024 when the duration is 0 or less. Computed in 64 bits.
int32_t Progress(int32_t remaining, int32_t duration);

// The value between a and b at progress c (0 to 1024) on a layer's curve:
// a when a = b or c < 1, b when c > 1023; curve 0 holds a, 1 is linear,
// 3 starts fast, 4 starts slow (k = round(x^2.4 / 16384) of 1024). Products
// are 64-bit and the result lies between a and b. Other curves are taken as
// linear.
int32_t Interp(int32_t a, int32_t b, int curve, int32_t c);

// k of curves 3 and 4: round(x^2.4 / 16384) of 1024, for x clamped to 0..1024.
int32_t CurveWeight(int32_t x);

// The animation curves' weights of a fraction t (0 to 1): E_out[round(t * 1023)]
// with E_out[i] = 1024 - (1023 - i)^2.4 / 16384, and E_in[i] = i^2.4 / 16384.
float EaseOutWeight(float t);
float EaseInWeight(float t);

}  // namespace kel::easing
