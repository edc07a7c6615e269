// AVX2 kernels: eight pixels per step. Only the functions of this file are
// compiled for AVX2 (target attributes), so nothing shared with the rest of
// the program carries AVX2 code; they run only when the processor has it.
#include <immintrin.h>

#include <cstring>

#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

#define KEL_SIMD __attribute__((target("avx2"))) inline
#define KEL_AVX2 __attribute__((target("avx2")))

struct V256 {
  using R = __m256i;
  static constexpr int kPixels = 8;
  KEL_AVX2 static R Load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const R*>(p));
  }
  KEL_AVX2 static void Store(uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<R*>(p), v); }
  KEL_AVX2 static R Zero() { return _mm256_setzero_si256(); }
  KEL_AVX2 static R Set1x8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  KEL_AVX2 static R Set1x16(int16_t v) { return _mm256_set1_epi16(v); }
  KEL_AVX2 static R Set1x32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  KEL_AVX2 static R Set4x16(int c0, int c1, int c2, int c3) {
    return _mm256_set1_epi64x(static_cast<int64_t>(static_cast<uint16_t>(c0)) |
                              static_cast<int64_t>(static_cast<uint16_t>(c1)) << 16 |
                              static_cast<int64_t>(static_cast<uint16_t>(c2)) << 32 |
                              static_cast<int64_t>(static_cast<uint16_t>(c3)) << 48);
  }
  KEL_AVX2 static R Unpacklo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  KEL_AVX2 static R Unpackhi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  KEL_AVX2 static R PackUs16(R a, R b) { return _mm256_packus_epi16(a, b); }
  KEL_AVX2 static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  KEL_AVX2 static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
  KEL_AVX2 static R Mullo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  KEL_AVX2 static R Srli16(R a, int n) { return _mm256_srli_epi16(a, n); }
  KEL_AVX2 static R Srai16(R a, int n) { return _mm256_srai_epi16(a, n); }
  KEL_AVX2 static R Srli32(R a, int n) { return _mm256_srli_epi32(a, n); }
  KEL_AVX2 static R Slli32(R a, int n) { return _mm256_slli_epi32(a, n); }
  KEL_AVX2 static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  KEL_AVX2 static R Unpacklo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
  KEL_AVX2 static R Unpackhi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
  KEL_AVX2 static R Max16(R a, R b) { return _mm256_max_epi16(a, b); }
  KEL_AVX2 static R Min16(R a, R b) { return _mm256_min_epi16(a, b); }
  KEL_AVX2 static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
  KEL_AVX2 static R And(R a, R b) { return _mm256_and_si256(a, b); }
  KEL_AVX2 static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  KEL_AVX2 static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
  KEL_AVX2 static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
  KEL_AVX2 static R MaddUbs16(R u8, R s8) { return _mm256_maddubs_epi16(u8, s8); }

  // The rule fade: f computed once per pixel in its 32-bit lane, 128 - f and
  // f made its low two bytes, and those spread by a byte shuffle over the
  // four channels of pixels 0 and 1 (low half) and 2 and 3 (high half) of
  // every 128 bits, as the unpacks order them. The weight 128 of f = 0 reads
  // as -128 and gives -128 * A: shifted, that is -A exactly, and its
  // absolute value is A (every other sum is zero or more).
  struct RuleConsts {
    KEL_AVX2 explicit RuleConsts(int threshold)
        : t(_mm256_set1_epi32(threshold)),
          c255(_mm256_set1_epi32(255)),
          c128(_mm256_set1_epi32(128)),
          spreadLo(Bytes128(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)),
          spreadHi(Bytes128(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)) {}
    R t, c255, c128, spreadLo, spreadHi;
  };
  template <bool kNegative>
  KEL_AVX2 static R RuleStep(R a, R b, const RuleConsts& k) {
    const R g = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_srli_epi32(a, 24), k.t), 3);
    const R f = _mm256_srli_epi32(_mm256_max_epi32(_mm256_min_epi32(g, k.c255), Zero()), 1);
    const R w = _mm256_or_si256(_mm256_slli_epi32(f, 8), _mm256_sub_epi32(k.c128, f));
    const R lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), _mm256_shuffle_epi8(w, k.spreadLo));
    const R hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), _mm256_shuffle_epi8(w, k.spreadHi));
    return _mm256_packus_epi16(_mm256_abs_epi16(_mm256_srai_epi16(lo, 7)),
                               _mm256_abs_epi16(_mm256_srai_epi16(hi, 7)));
  }
  // The same 16 bytes in every 128 bits.
  template <typename... B>
  KEL_AVX2 static R Bytes128(B... bytes) {
    return _mm256_broadcastsi128_si256(_mm_setr_epi8(static_cast<char>(bytes)...));
  }
  KEL_AVX2 static R ShuffleAlpha(R x) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
  }
  KEL_AVX2 static bool AlphaAllZero(R s) {
    return _mm256_testz_si256(s, _mm256_set1_epi32(static_cast<int>(0xFF000000u))) != 0;
  }
};

#include "graphics/pixel_kernels_simd.inc"
#include "graphics/pixel_kernels_fade.inc"

using S = Simd<V256>;
using F = Fades<V256>;
const PixelKernels kAvx2 = {S::Copy,     S::Blend,     S::Fill,      S::Effect, F::CrossFade,
                            F::RuleFade, S::BlendHalf, S::SetAlpha};

}  // namespace

const PixelKernels* Avx2Kernels() { return &kAvx2; }

}  // namespace kel
