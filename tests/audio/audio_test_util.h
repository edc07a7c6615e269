// Helpers shared by the audio tests: measuring decoded sound and a clock the
// test moves by hand.
#pragma once
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "storage/memory_stream.h"

namespace kel::test {

// Frequency of interleaved stereo samples (side 0 or 1) from their upward
// zero crossings.
inline double MeasureFrequency(std::span<const int16_t> s, int side, int rate = 44100) {
  long first = -1, last = -1, count = 0;
  const size_t frames = s.size() / 2;
  for (size_t i = 1; i < frames; ++i) {
    if (s[2 * (i - 1) + side] < 0 && s[2 * i + side] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++count;
    }
  }
  if (count < 2) return 0;
  return (count - 1) * static_cast<double>(rate) / (last - first);
}

// Root mean square (1.0 = full scale) of one side.
inline double Rms(std::span<const int16_t> s, int side) {
  double sum = 0;
  const size_t frames = s.size() / 2;
  if (frames == 0) return 0;
  for (size_t i = 0; i < frames; ++i) {
    const double v = s[2 * i + side] / 32768.0;
    sum += v * v;
  }
  return std::sqrt(sum / frames);
}

inline std::vector<int16_t> Samples(const MemoryStream& m) {
  std::vector<int16_t> v(m.Size() / 2);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<int16_t>(m.Data()[2 * i] | (m.Data()[2 * i + 1] << 8));
  return v;
}

// Frames [from, to) of interleaved stereo samples.
inline std::span<const int16_t> FrameRange(std::span<const int16_t> s, size_t from, size_t to) {
  to = std::min(to, s.size() / 2);
  from = std::min(from, to);
  return s.subspan(from * 2, (to - from) * 2);
}

}  // namespace kel::test
