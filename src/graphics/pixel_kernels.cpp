/*
 * Picks one table of row kernels and hands it out through Kernels(). At start-up g_level takes the
 * best level that is both built in and supported by the processor, and g_kernels points at its
 * table. SetKernelLevel later replaces the two together, so the level reported and the table used
 * agree.
 */
#include "graphics/pixel_kernels.h"

namespace kel {
namespace {

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// The processor's byte and word instructions and byte permutations of
// AVX-512, with the system saving their registers (the built-in checks both).
bool HasAvx512() {
  static const bool has = [] {
    __builtin_cpu_init();
    return HasAvx2() && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
  }();
  return has;
}

// Dereferences the AVX tables unchecked, so level must not exceed BestKernelLevel(), which rules
// out the null ones.
const PixelKernels& KernelsFor(KernelLevel level) {
  switch (level) {
    case KernelLevel::kAvx512:
      return *Avx512Kernels();
    case KernelLevel::kAvx2:
      return *Avx2Kernels();
    case KernelLevel::kSse2:
      return Sse2Kernels();
    default:
      return ScalarKernels();
  }
}

// Must stay above g_kernels: these variables are initialised in order, and the next one reads
// this.
KernelLevel g_level = BestKernelLevel();
const PixelKernels* g_kernels = &KernelsFor(g_level);

}  // namespace

KernelLevel BestKernelLevel() {
  if (Avx512Kernels() && HasAvx512()) return KernelLevel::kAvx512;
  return (Avx2Kernels() && HasAvx2()) ? KernelLevel::kAvx2 : KernelLevel::kSse2;
}

std::vector<KernelLevel> AvailableKernelLevels() {
  std::vector<KernelLevel> levels;
  for (int l = 0; l <= static_cast<int>(BestKernelLevel()); ++l)
    levels.push_back(static_cast<KernelLevel>(l));
  return levels;
}

const PixelKernels& Kernels() { return *g_kernels; }

KernelLevel SetKernelLevel(KernelLevel level) {
  if (static_cast<int>(level) > static_cast<int>(BestKernelLevel())) level = BestKernelLevel();
  g_level = level;
  g_kernels = &KernelsFor(level);
  return level;
}

KernelLevel CurrentKernelLevel() { return g_level; }

}  // namespace kel
