// SSE2 kernels (the x86-64 baseline): four pixels per step.
#include <emmintrin.h>

#include <cstring>

#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

#define KEL_SIMD inline

// The register operations that Simd<V128> is built on, under the same names as in the wider sets.
// It holds no state.
struct V128 {
  using R = __m128i;
  static constexpr int kPixels = 4;
  static R Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
  static void Store(uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<R*>(p), v); }
  static R Zero() { return _mm_setzero_si128(); }
  static R Set1x8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static R Set1x16(int16_t v) { return _mm_set1_epi16(v); }
  static R Set1x32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  // c0 lands in the lowest word, which is blue once pixels are widened to words; the four repeat
  // for the second pixel.
  static R Set4x16(int c0, int c1, int c2, int c3) {
    return _mm_setr_epi16(static_cast<int16_t>(c0), static_cast<int16_t>(c1),
                          static_cast<int16_t>(c2), static_cast<int16_t>(c3),
                          static_cast<int16_t>(c0), static_cast<int16_t>(c1),
                          static_cast<int16_t>(c2), static_cast<int16_t>(c3));
  }
  static R Unpacklo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
  static R Unpackhi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
  // Words are read as signed and clamped to a byte: -5 gives 0 and 300 gives 255.
  static R PackUs16(R a, R b) { return _mm_packus_epi16(a, b); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
  // Keeps the low 16 bits. 255 * 255 = 65025 fits only as unsigned, so such a product needs Srli16
  // (by 8: 254); Srai16 would take it as negative.
  static R Mullo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  static R Srli16(R a, int n) { return _mm_srli_epi16(a, n); }
  // Rounds toward minus infinity like the scalar formulas: -1 shifted by 7 stays -1.
  static R Srai16(R a, int n) { return _mm_srai_epi16(a, n); }
  static R Srli32(R a, int n) { return _mm_srli_epi32(a, n); }
  static R Slli32(R a, int n) { return _mm_slli_epi32(a, n); }
  static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  static R Unpacklo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
  static R Unpackhi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
  static R Max16(R a, R b) { return _mm_max_epi16(a, b); }
  static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
  static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
  static R And(R a, R b) { return _mm_and_si128(a, b); }
  static R Or(R a, R b) { return _mm_or_si128(a, b); }
  static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
  static R SubsU8(R a, R b) { return _mm_subs_epu8(a, b); }
  // Each pixel's alpha word copied into its four words.
  static R ShuffleAlpha(R x) {
    // Selector 0xFF picks word 3 four times, first for the low pixel, then for the high one, so x
    // must hold two widened pixels.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
  }
  static bool AlphaAllZero(R s) {
    R a = _mm_and_si128(s, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    // SSE2 has no whole-register zero test, so the four comparisons are gathered as 16 byte signs;
    // one pixel with non-zero alpha clears four of them.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF;
  }
};

#include "graphics/pixel_kernels_simd.inc"

using S = Simd<V128>;
// Both fades come from Simd here: V128 has no MaddUbs16, as that instruction is newer than SSE2.
const PixelKernels kSse2 = {S::Copy, S::Blend,    S::Fill,      S::Effect,  S::CrossFade,
                            S::RuleFade, S::BlendHalf, S::SetAlpha};

}  // namespace

const PixelKernels& Sse2Kernels() { return kSse2; }

}  // namespace kel
