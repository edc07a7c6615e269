// Row kernels of the pixel operations. Each operation of TARGB8888 clips, then
// calls one of these per row with a pixel count n (already rounded down to
// even by the caller). Four sets exist, scalar, SSE2, AVX2 and AVX-512 (the
// AVX2 set with its own fades), giving the same bytes; the best one the
// processor has is chosen at start-up.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/pixel_math.h"

namespace kel {

struct PixelKernels {
  // Exact copy of n pixels (the ranges may overlap).
  void (*copy)(uint32_t* dst, const uint32_t* src, int n);
  // Mode 1: dst = S'; modes 2-7: S' mixed into dst.
  void (*blend)(int mode, uint32_t* dst, const uint32_t* src, int n, const px::Modulation& m);
  // The colour itself as S' (no modulation). Mode 1 stores the colour.
  void (*fill)(int mode, uint32_t* dst, int n, uint32_t colour);
  void (*effect)(px::Effect e, uint32_t* dst, const uint32_t* src, int n, const px::EffectConsts& k);
  void (*cross_fade)(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int f);
  void (*rule_fade)(uint32_t* dst, const uint32_t* a, const uint32_t* b, int n, int threshold);
  void (*blend_half)(uint32_t* dst, const uint32_t* src, int n);
  void (*set_alpha)(uint32_t* dst, int n, uint32_t alpha);
};

enum class KernelLevel { kScalar = 0, kSse2 = 1, kAvx2 = 2, kAvx512 = 3 };

// The kernels in use.
const PixelKernels& Kernels();
// The best level this processor supports.
KernelLevel BestKernelLevel();
// Chooses a level (clamped to what the processor supports); tests and
// benchmarks compare levels with it. Returns the level now in use.
KernelLevel SetKernelLevel(KernelLevel level);
KernelLevel CurrentKernelLevel();
// Every level this processor supports, scalar first (tests compare them all).
std::vector<KernelLevel> AvailableKernelLevels();

const PixelKernels& ScalarKernels();
const PixelKernels& Sse2Kernels();
const PixelKernels* Avx2Kernels();    // null when not built in
const PixelKernels* Avx512Kernels();  // null when not built in

}  // namespace kel
