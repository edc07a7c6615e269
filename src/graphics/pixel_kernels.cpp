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

const PixelKernels& KernelsFor(KernelLevel level) {
  switch (level) {
    case KernelLevel::kAvx2:
      return *Avx2Kernels();
    case KernelLevel::kSse2:
      return Sse2Kernels();
    default:
      return ScalarKernels();
  }
}

KernelLevel g_level = BestKernelLevel();
const PixelKernels* g_kernels = &KernelsFor(g_level);

}  // namespace

KernelLevel BestKernelLevel() {
  return (Avx2Kernels() && HasAvx2()) ? KernelLevel::kAvx2 : KernelLevel::kSse2;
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
