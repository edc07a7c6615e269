// Memory-traffic anchors shared by the benchmarks of pixel work.
#pragma once
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace kel::bench {

// The memory traffic of a fade with the least arithmetic: two reads and one
// write per pixel, in the widest registers the processor has (n is a multiple
// of 8 here).
__attribute__((target("avx2"))) inline void TwoReadsOneWriteAvx2(uint32_t* d,
                                                                  const uint32_t* a,
                                                                  const uint32_t* b, size_t n) {
  for (size_t i = 0; i + 8 <= n; i += 8) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(x, y));
  }
}

inline void TwoReadsOneWriteSse2(uint32_t* d, const uint32_t* a, const uint32_t* b, size_t n) {
  for (size_t i = 0; i + 4 <= n; i += 4) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(x, y));
  }
}

inline void TwoReadsOneWrite(uint32_t* d, const uint32_t* a, const uint32_t* b, size_t n) {
  if (__builtin_cpu_supports("avx2"))
    TwoReadsOneWriteAvx2(d, a, b, n);
  else
    TwoReadsOneWriteSse2(d, a, b, n);
  benchmark::ClobberMemory();
}

}  // namespace kel::bench
