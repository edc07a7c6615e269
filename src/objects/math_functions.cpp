/*
 * Answers the script's math calls in whole numbers. Sines come straight from a table indexed by
 * the angle's low ten bits; directions are folded into one eighth of a turn, looked up as a ratio
 * and unfolded by signs and sizes. Fractional results leave through RoundHalfEven, which also
 * turns overflow and non-finite values into 0, so callers get no separate error.
 */
#include "objects/math_functions.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "script/random_table.h"

namespace kel {

namespace {

// Must stay a power of two, since TurnIndex takes the remainder with a bit mask.
constexpr int kTurn = 1024;

struct MathTables {
  std::array<float, kTurn> sine{};
  std::array<uint8_t, kTurn> arcTangent{};

  MathTables() {
    for (int i = 0; i < kTurn; ++i)
      sine[static_cast<size_t>(i)] = static_cast<float>(std::sin(i * std::numbers::pi / 512.0));
    // For each step k the entries from the previous bound to this one, both
    // included, take k; the rest up to 1023 take 128 (45 degrees).
    int previous = 0;
    for (int k = 0; k < 128; ++k) {
      // Neighbouring ranges share a bound and the later k overwrites it: k = 1 gives 6, so entries
      // 0 to 6 hold 1, then k = 2 gives 13 and entries 6 to 13 hold 2.
      const int e = RoundHalfEven(std::tan(k * std::numbers::pi_v<long double> / 512) * 1024);
      for (int i = previous; i <= e && i < kTurn; ++i) arcTangent[static_cast<size_t>(i)] = k;
      previous = e;
    }
    for (int i = previous; i < kTurn; ++i) arcTangent[static_cast<size_t>(i)] = 128;
  }
};

const MathTables& Tables() {
  // Built on the first call; the constructor must not reach Tables() itself, as re-entering a
  // static's initialisation is undefined.
  static const MathTables tables;
  return tables;
}

// a mod 1024, never negative, for every 32-bit a.
int TurnIndex(int64_t a) { return static_cast<int>(static_cast<uint64_t>(a) & (kTurn - 1)); }

}  // namespace

int32_t RoundHalfEven(long double x) {
  if (!std::isfinite(x)) return 0;
  long double f = std::floor(x);
  const long double rest = x - f;
  // 2.5 stays 2 and 3.5 becomes 4. For -2.5 the floor is -3 and fmod gives -1, hence the test
  // against 0 and not 1; the result is -2.
  if (rest > 0.5L || (rest == 0.5L && std::fmod(f, 2.0L) != 0)) f += 1;
  if (f < std::numeric_limits<int32_t>::min() || f > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(f);
}

float SineTableEntry(int i) { return Tables().sine[static_cast<size_t>(TurnIndex(i))]; }

int ArcTangentEntry(int q) { return Tables().arcTangent[static_cast<size_t>(TurnIndex(q))]; }

int32_t MathSin(int32_t a, int32_t m) {
  // The product of a single-precision value and a 32-bit integer is exact in
  // long double, so rounding sees the true product.
  return RoundHalfEven(static_cast<long double>(SineTableEntry(TurnIndex(a))) * m);
}

int32_t MathCos(int32_t a, int32_t m) {
  // Widened before adding so that a near the 32-bit maximum cannot overflow.
  return RoundHalfEven(static_cast<long double>(SineTableEntry(TurnIndex(int64_t{a} + 768))) * m);
}

int32_t MathTan(int32_t a, int32_t m) {
  return RoundHalfEven(std::tan(static_cast<long double>(a) / 180) * m);
}

int32_t DirectionSteps(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  // Negated in 64 bits because the smallest 32-bit integer has no positive counterpart.
  const int64_t ax = x < 0 ? -int64_t{x} : int64_t{x};
  const int64_t ay = y < 0 ? -int64_t{y} : int64_t{y};
  const int64_t small = ax < ay ? ax : ay;
  const int64_t large = ax < ay ? ay : ax;
  const int64_t q = small * kTurn / large;  // 0..1024; 1024 only when both sizes are equal
  const int t = q >= kTurn ? 128 : Tables().arcTangent[static_cast<size_t>(q)];
  // t counts from the nearest axis, added or subtracted by octant: (-100, -50) has q = 512 and t =
  // 76, giving 512 + 76 = 588.
  if (x > 0 && y > 0) return ay < ax ? t : 256 - t;
  if (x <= 0 && y > 0) return ay >= ax ? 256 + t : 512 - t;
  if (x <= 0 && y <= 0) return ay < ax ? 512 + t : 768 - t;
  return ay >= ax ? 768 + t : 1024 - t;
}

int32_t MathAtan(int32_t x, int32_t y) {
  return RoundHalfEven(static_cast<long double>(DirectionSteps(x, y)) * 360 / kTurn);
}

int32_t MathRandom(RandomTable& table, int32_t n) {
  const int64_t v = table.Next();
  if (n == 0) return 0;
  if (n > 0) return static_cast<int32_t>(v % n);
  // For n = -10 and v = 27 this yields 7 - 5 = 2.
  const int64_t m = -int64_t{n};
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v % m - m / 2)));
}

int32_t MathSqr(int32_t a) {
  // Unsigned, since signed overflow is undefined; 65536 squared wraps to 0.
  const uint32_t u = static_cast<uint32_t>(a);
  return static_cast<int32_t>(u * u);
}

int32_t MathSqrt(int32_t a) {
  return a < 0 ? 0 : RoundHalfEven(std::sqrt(static_cast<long double>(a)));
}

int32_t MathPow(int32_t a, int32_t b) {
  // Negative powers round too: 2 to the -1 is 0.5 and gives 0.
  return RoundHalfEven(std::pow(static_cast<long double>(a), static_cast<long double>(b)));
}

int32_t MathAbs(int32_t a) {
  const uint32_t u = static_cast<uint32_t>(a);
  return static_cast<int32_t>(a < 0 ? 0u - u : u);
}

}  // namespace kel
