/*
 * Filters 16-bit stereo audio by scaling each frequency bin with its own gain, and separately
 * measures the loudness of a PCM buffer. SetBand and SetCurve set targets and steps; Apply cuts
 * the audio into overlapping blocks, and ProcessBlock moves the gains, transforms the block,
 * scales it and writes back its first part. Left goes in as the real part and right as the
 * imaginary part, so one transform serves both. The history holds unfiltered input and carries
 * over from one Apply call to the next.
 */
#include "audio/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kel {

TEqualizer::TEqualizer() { Reset(); }

void TEqualizer::Reset() {
  current_.fill(1.0f);
  target_.fill(1.0f);
  step_.fill(0.0f);
  historyL_.fill(0.0f);
  historyR_.fill(0.0f);
}

void TEqualizer::SetBand(int band, double seconds, float gain) {
  if (band < 0 || band >= kBands) return;
  if (!std::isfinite(gain)) return;
  target_[band] = gain;
  if (!(seconds >= 0.001)) {  // also a NaN time
    current_[band] = gain;
    step_[band] = 0.0f;
  } else {
    step_[band] = static_cast<float>((gain - current_[band]) / (seconds * 44100.0));
  }
}

void TEqualizer::SetCurve(const float* points, int count, double seconds) {
  if (count != 4 && count != 8 && count != 16) return;
  for (int i = 0; i < kBands; ++i) {
    // Spreads the bands evenly over the points: with 4 points, band 85 lands on x = 1, exactly the
    // second point.
    double x = static_cast<double>(i) * (count - 1) / 255.0;
    // The curve can swing below zero between points, and a negative gain would invert the band.
    SetBand(i, seconds, std::max(0.0f, EqCurve(points, count, x)));
  }
}

bool TEqualizer::Active() const {
  for (int i = 0; i < kBands; ++i)
    if (std::fabs(current_[i] - 1.0f) + std::fabs(target_[i] - 1.0f) > 0.01f) return true;
  return false;
}

float EqCurve(const float* p, int count, double x) {
  int k = static_cast<int>(x);
  // At the last point k is count - 1 and t is 0, so the result is p1 alone. The neighbours'
  // indices are limited too, which repeats the end points instead of reading outside p.
  k = std::clamp(k, 0, count - 1);
  const double t = x - k;
  const double p0 = p[std::max(k - 1, 0)];
  const double p1 = p[k];
  const double p2 = p[std::min(k + 1, count - 1)];
  const double p3 = p[std::min(k + 2, count - 1)];
  double a = p2 - p0;
  double b = p3 - p1;
  if (p1 == p2) {
    a /= 4;
    b /= 4;
  }
  const double u = 1 - t;
  return static_cast<float>(p1 * (1 + 2 * t) * u * u + p2 * t * t * (3 - 2 * t) + a * t * u * u +
                            b * t * t * (t - 1));
}

void TEqualizer::Apply(int16_t* frames, size_t count) {
  while (count > 0) {
    const size_t n = std::min<size_t>(count, kBlock);
    // The last 64 frames of a full block are only looked ahead at and are read again, still
    // unfiltered, by the next block. For 300 frames the first block reads 192 and finishes 128;
    // the second takes the remaining 172 whole.
    const size_t done = n < kBlock ? n : 128;
    ProcessBlock(frames, n, done);
    frames += done * 2;
    count -= done;
  }
}

void TEqualizer::ProcessBlock(int16_t* frames, size_t n, size_t advance) {
  constexpr int N = TFFT::kSize;
  // Bands glide by their step for each frame the block moves on (a full
  // block reads 192 frames but moves on by 128), so a glide takes the time
  // it was given.
  for (int i = 0; i < kBands; ++i) {
    if (step_[i] == 0.0f) continue;
    const float next = current_[i] + step_[i] * static_cast<float>(advance);
    // The test follows the direction of the glide, so a step past the target lands exactly on it
    // and ends the glide.
    if ((step_[i] > 0 && next >= target_[i]) || (step_[i] < 0 && next <= target_[i])) {
      current_[i] = target_[i];
      step_[i] = 0.0f;
    } else {
      current_[i] = next;
    }
  }
  // Bin k takes band 2k, bin 255 − k band 2k + 1.
  float gains[N];
  for (int k = 0; k < N / 2; ++k) {
    gains[k] = current_[2 * k];
    gains[N - 1 - k] = current_[2 * k + 1];
  }
  auto& re = fft_.re;
  auto& im = fft_.im;
  for (int i = 0; i < kHistory; ++i) {
    re[i] = historyL_[i];
    im[i] = historyR_[i];
  }
  for (size_t j = 0; j < n; ++j) {
    re[kHistory + j] = frames[2 * j];
    im[kHistory + j] = frames[2 * j + 1];
  }
  // A short block is padded with its last frame rather than zeros, which avoids a jump at its end.
  // Apply never passes n = 0, so n - 1 is valid.
  for (size_t j = kHistory + n; j < static_cast<size_t>(N); ++j) {
    re[j] = frames[2 * (n - 1)];
    im[j] = frames[2 * (n - 1) + 1];
  }
  // History for the next block: the 64 frames just before its start.
  for (int i = 0; i < kHistory; ++i) {
    // Taken before the window alters the arrays. A block of 10 frames keeps the newest 54 old
    // entries and adds its own 10.
    historyL_[i] = re[advance + i];
    historyR_[i] = im[advance + i];
  }
  fft_.ApplyWindow();
  fft_.Forward();
  for (int k = 0; k < N; ++k) {
    re[k] *= gains[k];
    im[k] *= gains[k];
  }
  fft_.Inverse();
  fft_.RemoveWindow();
  for (size_t j = 0; j < advance; ++j) {
    // The limit leaves room for the 0.5 added in rounding, so the conversion stays within 16 bits.
    const float l = std::clamp(re[kHistory + j], -32767.0f, 32767.0f);
    const float r = std::clamp(im[kHistory + j], -32767.0f, 32767.0f);
    // Nearest, halves away from zero.
    frames[2 * j] = static_cast<int16_t>(l < 0 ? l - 0.5f : l + 0.5f);
    frames[2 * j + 1] = static_cast<int16_t>(r < 0 ? r - 0.5f : r + 0.5f);
  }
}

double BufferLevel(const uint8_t* buffer, size_t length, size_t offset, int side) {
  const size_t frames = length / 4;
  if (frames == 0) return 0.0;
  size_t f = (offset / 4) % frames;
  const auto* s = reinterpret_cast<const int16_t*>(buffer);
  double sumL = 0, sumR = 0;
  // A buffer shorter than 256 frames is read round more than once, so the divisor stays 256.
  for (int i = 0; i < 256; ++i) {
    sumL += std::abs(static_cast<int>(s[2 * f]));
    sumR += std::abs(static_cast<int>(s[2 * f + 1]));
    if (++f == frames) f = 0;
  }
  const double meanL = sumL / 256.0;
  const double meanR = sumR / 256.0;
  switch (side) {
    case 0:
      return meanL / 32768.0;
    case 1:
      return meanR / 32768.0;
    default:
      return (meanL + meanR) / 65536.0;
  }
}

}  // namespace kel
