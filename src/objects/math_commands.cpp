// The math object (math): every command sets ResultInt only.
#include "objects/command_sets.h"
#include "objects/math_functions.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// Without an argument rnd draws from 0 to 16777214.
constexpr int32_t kDefaultRandomRange = 16777215;

void Rnd(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t n = HasArg(w, 1) ? ArgInt(s, w, 1) : kDefaultRandomRange;
  s.SetResultInt(MathRandom(s.Context().random, n));
}
// The commands of one and of two numeric arguments (evaluated in order).
template <int32_t (*F)(int32_t)>
void Unary(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SetResultInt(F(ArgInt(s, w, 1)));
}
template <int32_t (*F)(int32_t, int32_t)>
void Binary(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t a = ArgInt(s, w, 1);
  s.SetResultInt(F(a, ArgInt(s, w, 2)));
}

// The smallest (or largest) of all arguments; at least the first is read.
template <bool Largest>
void Extreme(TKelScript& s, const TWordBuf& w, Obj&) {
  int32_t best = ArgInt(s, w, 1);
  for (int i = 2; i < w.Count; ++i) {
    const int32_t v = ArgInt(s, w, i);
    if (Largest ? v > best : v < best) best = v;
  }
  s.SetResultInt(best);
}

constexpr ObjectCommand kMathCommands[] = {
    {"rnd", Rnd},
    {"sin", Binary<MathSin>},
    {"cos", Binary<MathCos>},
    {"tan", Binary<MathTan>},
    {"atan", Binary<MathAtan>},
    {"sqr", Unary<MathSqr>},
    {"sqrt", Unary<MathSqrt>},
    {"pow", Binary<MathPow>},
    {"abs", Unary<MathAbs>},
    {"min", Extreme<false>},
    {"max", Extreme<true>},
};

}  // namespace

const ObjectCommandSet kMathCommandSet{kMathCommands};

}  // namespace kel
