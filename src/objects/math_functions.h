// The math object's arithmetic: trigonometry from fixed tables (a full turn
// is 1024 steps), the table-driven random numbers and small integer helpers.
// Every result is a 32-bit integer; rounding is to the nearest, halves to
// even.
#pragma once
#include <cstdint>

namespace kel {

class RandomTable;

// x rounded to the nearest integer, halves to even; 0 when x is not finite or
// the result lies outside the 32-bit range.
int32_t RoundHalfEven(long double x);

// Entry i (0..1023) of the sine table: sin(i * pi / 512) in single precision.
float SineTableEntry(int i);
// Entry q (0..1023) of the arc-tangent table (0..128 steps).
int ArcTangentEntry(int q);

// round(sine(a mod 1024) * m); the remainder is taken non-negative.
int32_t MathSin(int32_t a, int32_t m);
// round(sine((a + 768) mod 1024) * m): the table read 768 steps ahead, which
// gives -cos. Kept so: scripts are written against it.
int32_t MathCos(int32_t a, int32_t m);
// round(tan(a / 180) * m) with the tangent in radians of a / 180 (not
// degrees). Kept so, as the cosine.
int32_t MathTan(int32_t a, int32_t m);
// The direction of (x, y) from the origin in 1/1024 turns, counter-clockwise
// from the positive x axis; 0 for (0, 0).
int32_t DirectionSteps(int32_t x, int32_t y);
// The same in degrees: round(steps * 360 / 1024).
int32_t MathAtan(int32_t x, int32_t y);
// The next random table value reduced to n: 0 for n = 0, v mod n for n > 0,
// (v mod -n) - (-n div 2) for n < 0. The cursor advances in every case.
int32_t MathRandom(RandomTable& table, int32_t n);
// a * a, wrapping.
int32_t MathSqr(int32_t a);
// round(sqrt(a)); 0 for a negative a.
int32_t MathSqrt(int32_t a);
// round(a raised to b); 0 when that is not a 32-bit integer.
int32_t MathPow(int32_t a, int32_t b);
// |a|; the smallest integer stays itself (wrapping).
int32_t MathAbs(int32_t a);

}  // namespace kel
