// The reference kernels: the formulas of pixel_math.h one pixel at a time.
#include "graphics/pixel_kernels.h"

#include <cstring>

namespace kel {
namespace {

void Copy(uint32_t* dst, const uint32_t* src, int n) {
  std::memmove(dst, src, static_cast<size_t>(n) * 4);
}

void Blend(int mode, uint32_t* dst, const uint32_t* src, int n, const px::Modulation& m) {
  for (int i = 0; i < n; ++i) dst[i] = px::Blend(mode, src[i], dst[i], m);
}

void Fill(int mode, uint32_t* dst, int n, uint32_t colour) {
  // Mix has no storing mode: given 1 it would mix as for 2, and an opaque 255 over 0 would end at
  // 253.
  if (mode == 1) {
    for (int i = 0; i < n; ++i) dst[i] = colour;
    return;
  }
  for (int i = 0; i < n; ++i) dst[i] = px::Mix(mode, colour, dst[i]);
}

void EffectRow(px::Effect e, uint32_t* dst, const uint32_t* src, int n, const px::EffectConsts& k) {
  for (int i = 0; i < n; ++i) dst[i] = px::ApplyEffect(e, src[i], k);
}

void CrossFade(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int f) {
  for (int i = 0; i < n; ++i) dst[i] = px::Fade(a[i], b[i], f);
}

void RuleFade(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int threshold) {
  // With threshold 100, a rule of 100 or less keeps a; 110 gives (8 * 10) >> 1 = 40, so 40/128 of
  // the way to b; 132 or more gives the limit, 127.
  for (int i = 0; i < n; ++i) dst[i] = px::Fade(a[i], b[i], px::RuleFactor(px::Ch(a[i], 3), threshold));
}

void BlendHalf(uint32_t* dst, const uint32_t* src, int n) {
  for (int i = 0; i < n; ++i) dst[i] = px::Half(src[i], dst[i]);
}

void SetAlpha(uint32_t* dst, int n, uint32_t alpha) {
  for (int i = 0; i < n; ++i) dst[i] = (dst[i] & 0x00FFFFFFu) | (alpha << 24);
}

// Filled by position in the order of PixelKernels; CrossFade and RuleFade share a type, so
// swapping them would still compile.
const PixelKernels kScalar = {Copy, Blend, Fill, EffectRow, CrossFade, RuleFade, BlendHalf, SetAlpha};

}  // namespace

const PixelKernels& ScalarKernels() { return kScalar; }

}  // namespace kel
