// AVX-512 kernels (with the byte and word instructions and the byte
// permutations, AVX512BW and AVX512VBMI): the cross-fade and the rule fade,
// sixteen pixels per step; every other kernel is the AVX2 one. As there, only the functions of this file carry AVX-512
// code, and they run only when the processor and the system have it.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

#define KEL_SIMD __attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline
#define KEL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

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
  KEL_AVX512 static R MaddUbs16(R u8, R s8) { return _mm512_maddubs_epi16(u8, s8); }

  // The rule fade in bytes. With x = rule - T, f is clamp(8x, 0, 255) / 2 =
  // min(4 * max(x, 0), 127): x is made in the alpha byte with saturating
  // steps (T below 0 is added, above 255 acts as 255) and doubled twice with
  // saturation, so no step wraps. A two-table byte permutation takes each
  // half's weights, 128 - f and f for every channel, from f and 128 - f. The
  // weight 128 (f = 0) does not fit a signed byte: those pixels are A, put
  // in by mask over whatever their sums gave.
  struct RuleConsts {
    KEL_AVX512 explicit RuleConsts(int threshold)
        : below(_mm512_set1_epi8(static_cast<char>(std::clamp(threshold, 0, 255)))),
          above(_mm512_set1_epi8(static_cast<char>(threshold < 0 ? -threshold : 0))),
          c127(_mm512_set1_epi8(127)),
          c128(_mm512_set1_epi8(static_cast<char>(128))),
          alpha(_mm512_set1_epi32(static_cast<int>(0xFF000000u))),
          weightsLo(WeightIndexes(0)),
          weightsHi(WeightIndexes(2)) {}
    R below, above, c127, c128, alpha, weightsLo, weightsHi;
  };
  // For the unpack half holding pixels first and first + 1 of every 128
  // bits: byte pairs (128 - f, f) of each of their channels, as indexes into
  // the two tables f (0-63) and 128 - f (64-127), alphas at bytes 4p + 3.
  static constexpr std::array<uint8_t, 64> WeightIndexTable(int first) {
    std::array<uint8_t, 64> index{};
    for (int k = 0; k < 64; ++k) {
      const int pixel = k / 16 * 4 + first + k % 16 / 8;
      index[static_cast<size_t>(k)] = static_cast<uint8_t>(4 * pixel + 3 + (k % 2 == 0 ? 64 : 0));
    }
    return index;
  }
  KEL_AVX512 static R WeightIndexes(int first) {
    alignas(64) static constexpr std::array<uint8_t, 64> kLo = WeightIndexTable(0);
    alignas(64) static constexpr std::array<uint8_t, 64> kHi = WeightIndexTable(2);
    return _mm512_load_si512(first == 0 ? kLo.data() : kHi.data());
  }
  template <bool kNegative>
  KEL_AVX512 static R RuleStep(R a, R b, const RuleConsts& k) {
    R x = _mm512_subs_epu8(a, k.below);
    if constexpr (kNegative) x = _mm512_adds_epu8(x, k.above);
    x = _mm512_adds_epu8(x, x);
    const R f = _mm512_min_epu8(_mm512_adds_epu8(x, x), k.c127);
    const __mmask16 none = _mm512_testn_epi32_mask(f, k.alpha);
    const R g = _mm512_sub_epi8(k.c128, f);
    const R lo = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(a, b),
                                      _mm512_permutex2var_epi8(f, k.weightsLo, g));
    const R hi = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(a, b),
                                      _mm512_permutex2var_epi8(f, k.weightsHi, g));
    const R mixed = _mm512_packus_epi16(_mm512_srli_epi16(lo, 7), _mm512_srli_epi16(hi, 7));
    return _mm512_mask_mov_epi32(mixed, none, a);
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
