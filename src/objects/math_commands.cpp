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
  s.SetResultInt(MathRandom(n));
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
    {"rnd"_cmd, Rnd},
    {"sin"_cmd, Binary<MathSin>},
    {"cos"_cmd, Binary<MathCos>},
    {"tan"_cmd, Binary<MathTan>},
    {"atan"_cmd, Binary<MathAtan>},
    {"sqr"_cmd, Unary<MathSqr>},
    {"sqrt"_cmd, Unary<MathSqrt>},
    {"pow"_cmd, Binary<MathPow>},
    {"abs"_cmd, Unary<MathAbs>},
    {"min"_cmd, Extreme<false>},
    {"max"_cmd, Extreme<true>},
};

}  // namespace

bool MathCommands(TKelScript& script, int32_t code, const TWordBuf& words,
                  TKelObjectDataCustom& object) {
  return RunObjectCommand(kMathCommands, script, code, words, object);
}

}  // namespace kel
