// AVX-512 kernels (with the byte and word instructions, AVX512BW): the
// cross-fade and the rule fade, sixteen pixels per step; every other kernel
// is the AVX2 one. As there, only the functions of this file carry AVX-512
// code, and they run only when the processor and the system have it.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

#define KEL_SIMD __attribute__((target("avx512f,avx512bw"))) inline
#define KEL_AVX512 __attribute__((target("avx512f,avx512bw")))

struct V512 {
  using R = __m512i;
  static constexpr int kPixels = 16;
  KEL_AVX512 static R Load(const uint32_t* p) { return _mm512_loadu_si512(p); }
  KEL_AVX512 static void Store(uint32_t* p, R v) { _mm512_storeu_si512(p, v); }
  KEL_AVX512 static R Set1x16(int16_t v) { return _mm512_set1_epi16(v); }
  KEL_AVX512 static R Unpacklo8(R a, R b) { return _mm512_unpacklo_epi8(a, b); }
  KEL_AVX512 static R Unpackhi8(R a, R b) { return _mm512_unpackhi_epi8(a, b); }
  KEL_AVX512 static R PackUs16(R a, R b) { return _mm512_packus_epi16(a, b); }
  KEL_AVX512 static R Srli16(R a, int n) { return _mm512_srli_epi16(a, static_cast<unsigned>(n)); }
  KEL_AVX512 static R Srai16(R a, int n) { return _mm512_srai_epi16(a, static_cast<unsigned>(n)); }
  KEL_AVX512 static R MaddUbs16(R u8, R s8) { return _mm512_maddubs_epi16(u8, s8); }
  KEL_AVX512 static R Abs16(R a) { return _mm512_abs_epi16(a); }

  // The rule fade's weights in bytes. With x = rule - T, f is
  // clamp(8x, 0, 255) / 2 = min(4 * max(x, 0), 127): x is made in the alpha
  // byte with saturating steps (T below 0 is added, above 255 acts as 255)
  // and doubled twice with saturation, so no step wraps. A byte shuffle
  // copies each pixel's f to the eight weight bytes of its four channels,
  // and a masked subtraction turns the first of each pair into 128 - f.
  struct RuleConsts {
    KEL_AVX512 explicit RuleConsts(int threshold)
        : below(_mm512_set1_epi8(static_cast<char>(std::clamp(threshold, 0, 255)))),
          above(_mm512_set1_epi8(static_cast<char>(threshold < 0 ? -threshold : 0))),
          c127(_mm512_set1_epi8(127)),
          c128(_mm512_set1_epi8(static_cast<char>(128))),
          spreadLo(Bytes128(3, 3, 3, 3, 3, 3, 3, 3, 7, 7, 7, 7, 7, 7, 7, 7)),
          spreadHi(Bytes128(11, 11, 11, 11, 11, 11, 11, 11, 15, 15, 15, 15, 15, 15, 15, 15)) {}
    R below, above, c127, c128, spreadLo, spreadHi;
  };
  KEL_AVX512 static void RuleWeights(R a, const RuleConsts& k, R& lo, R& hi) {
    R x = _mm512_adds_epu8(_mm512_subs_epu8(a, k.below), k.above);
    x = _mm512_adds_epu8(x, x);
    const R f = _mm512_min_epu8(_mm512_adds_epu8(x, x), k.c127);
    constexpr __mmask64 kFirstOfPair = 0x5555555555555555ull;
    lo = _mm512_shuffle_epi8(f, k.spreadLo);
    hi = _mm512_shuffle_epi8(f, k.spreadHi);
    lo = _mm512_mask_sub_epi8(lo, kFirstOfPair, k.c128, lo);
    hi = _mm512_mask_sub_epi8(hi, kFirstOfPair, k.c128, hi);
  }
  // The same 16 bytes (first byte lowest) in every 128 bits.
  template <typename... B>
  KEL_AVX512 static R Bytes128(B... bytes) {
    static_assert(sizeof...(B) == 16);
    const uint8_t b[16] = {static_cast<uint8_t>(bytes)...};
    int w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = static_cast<int>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 |
                              static_cast<uint32_t>(b[4 * i + 3]) << 24);
    return _mm512_set4_epi32(w[3], w[2], w[1], w[0]);
  }
};

#include "graphics/pixel_kernels_fade.inc"

using F = Fades<V512>;

}  // namespace

const PixelKernels* Avx512Kernels() {
  const PixelKernels* avx2 = Avx2Kernels();
  if (!avx2) return nullptr;
  static const PixelKernels k = [avx2] {
    PixelKernels set = *avx2;
    set.cross_fade = F::CrossFade;
    set.rule_fade = F::RuleFade;
    return set;
  }();
  return &k;
}

}  // namespace kel
