/*
 * Computes a 256-point complex transform in place on re and im, using tables built once in the
 * constructor. Transform first puts the input in bit-reversed order, then combines it in eight
 * passes whose length doubles from 2 to 256.
 */
#include "audio/fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace kel {

TFFT::TFFT() {
  constexpr double kPi = std::numbers::pi;
  for (int i = 0; i < kSize; ++i) {
    if (i < kSize / 2) {
      cos_[i] = static_cast<float>(std::cos(2.0 * kPi * i / kSize));
      sin_[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSize));
    }
    int r = 0;
    // Mirrors the eight bits of i: 6 (00000110) becomes 96 (01100000).
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 1 << (7 - b);
    reversed_[i] = static_cast<uint8_t>(r);
    // The angle stays within a quarter turn either side of the centre, so w lies between 0.5 and 1
    // and its reciprocal never exceeds 2.
    double w = 0.5 + 0.5 * std::cos((i - kSize / 2) * kPi / kSize);
    window_[i] = static_cast<float>(w);
    unwindow_[i] = static_cast<float>(1.0 / w);
  }
}

void TFFT::ApplyWindow() {
  for (int i = 0; i < kSize; ++i) {
    re[i] *= window_[i];
    im[i] *= window_[i];
  }
}

void TFFT::RemoveWindow() {
  for (int i = 0; i < kSize; ++i) {
    re[i] *= unwindow_[i];
    im[i] *= unwindow_[i];
  }
}

void TFFT::Transform(bool inverse) {
  for (int i = 0; i < kSize; ++i) {
    int j = reversed_[i];
    // Swaps each pair once; without the test the second visit would undo the first.
    if (j > i) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  const float sign = inverse ? 1.0f : -1.0f;
  for (int len = 2; len <= kSize; len <<= 1) {
    const int half = len / 2;
    const int stride = kSize / len;
    for (int start = 0; start < kSize; start += len) {
      for (int k = 0; k < half; ++k) {
        // At most 127, so half a turn of table entries is enough.
        const int t = k * stride;
        const float wr = cos_[t];
        const float wi = sign * sin_[t];
        const int a = start + k;
        const int b = a + half;
        const float xr = re[b] * wr - im[b] * wi;
        const float xi = re[b] * wi + im[b] * wr;
        re[b] = re[a] - xr;
        im[b] = im[a] - xi;
        re[a] += xr;
        im[a] += xi;
      }
    }
  }
  if (!inverse) {
    constexpr float kScale = 1.0f / kSize;
    for (int i = 0; i < kSize; ++i) {
      re[i] *= kScale;
      im[i] *= kScale;
    }
  }
}

}  // namespace kel
