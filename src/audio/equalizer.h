// The 256-band equaliser of a stream channel: band gains that glide to their
// targets, applied in the frequency domain over blocks of at most 192 frames
// with 64 frames of history, and the level meter over a decoder's buffer.
// Not thread-safe by itself: the owning decoder guards it with its lock.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "audio/fft.h"

namespace kel {

class TEqualizer {
 public:
  static constexpr int kBands = 256;
  static constexpr int kHistory = 64;
  static constexpr int kBlock = 192;

  TEqualizer();

  // Target := gain; under 0.001 s the current gain jumps there, otherwise it
  // moves by (gain − current) / (seconds × 44100) per frame.
  void SetBand(int band, double seconds, float gain);
  // count = 4, 8 or 16 control points (1.0 = unchanged); band i takes
  // max(0, EqCurve(points, count, i × (count − 1) / 255)). Other counts do
  // nothing.
  void SetCurve(const float* points, int count, double seconds);
  // All bands flat at once and the filter history cleared.
  void Reset();
  // True when some band has |current − 1| + |target − 1| above 0.01.
  bool Active() const;
  // Filters `count` interleaved stereo frames in place.
  void Apply(int16_t* frames, size_t count);

  float CurrentGain(int band) const { return current_[band]; }
  float TargetGain(int band) const { return target_[band]; }

 private:
  // Filters a block that reads n frames and moves on by advance: the first
  // advance frames are written back, and the history ends where it moves to.
  void ProcessBlock(int16_t* frames, size_t n, size_t advance);

  std::array<float, kBands> current_;
  std::array<float, kBands> target_;
  std::array<float, kBands> step_;
  std::array<float, kHistory> historyL_{};
  std::array<float, kHistory> historyR_{};
  TFFT fft_;
};

// The smooth curve through count control points at x (0 .. count−1): a cubic
// Hermite segment between p[k] and p[k+1] whose tangents are quartered when
// the two points are equal, so a flat stretch stays close to flat.
float EqCurve(const float* p, int count, double x);

// Loudness of the frames heard in a decoder's buffer of `length` bytes:
// 256 frames read from byte `offset` (wrapping round), the mean absolute left
// sample / 32768 (side 0), right (side 1), or both means summed / 65536
// (side 2).
double BufferLevel(const uint8_t* buffer, size_t length, size_t offset, int side);

}  // namespace kel
