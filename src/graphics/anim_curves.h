// The interpolation curves of animation keys, in single-precision floating
// point: a value V_k at fraction t (0 to 1) towards V_q, with the neighbours
// V_p before and V_r after. Results stay real numbers; the renderer converts
// positions and extents.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "graphics/coords.h"

namespace kel::anim {

// The shared random table's value for n (curve 6 trembles with it).
using CurveRandom = std::function<int32_t(int32_t)>;

// Curves 0 (and above 6) hold V_k, 1 linear, 2 B-spline, 3 ease-out, 4 ease-in,
// 5 Hermite, 6 ease-out with a tremble; 7 steps rectangles only (a value
// holds).
float CurveValue(int curve, int16_t p, int16_t k, int16_t q, int16_t r, float t,
                 const CurveRandom& random);
// A rectangle (left, top, right, bottom) on a curve; curve 7 moves it in
// whole steps of its own size.
FloatRect CurveRect(int curve, const std::array<int16_t, 4>& p, const std::array<int16_t, 4>& k,
                    const std::array<int16_t, 4>& q, const std::array<int16_t, 4>& r, float t,
                    const CurveRandom& random);
// Colour curve 1: per RGB channel (C_k * (255 - s) + C_q * s) div 255.
uint32_t MixColour(uint32_t k, uint32_t q, int s);

}  // namespace kel::anim
