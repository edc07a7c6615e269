// A 256-point complex fast Fourier transform with the analysis window the
// equaliser uses. Forward: X[k] = (1/N) Σ x[j] e^(−2πi·jk/N); inverse:
// x[j] = Σ X[k] e^(+2πi·jk/N) (no scaling), so forward then inverse is the
// identity.
#pragma once
#include <array>
#include <cstdint>

namespace kel {

class TFFT {
 public:
  static constexpr int kSize = 256;

  TFFT();

  // The work arrays: real and imaginary parts.
  std::array<float, kSize> re{};
  std::array<float, kSize> im{};

  void Forward() { Transform(false); }
  void Inverse() { Transform(true); }
  // Multiplies the work arrays by the window w[i] = 0.5 + 0.5·cos((i − N/2)·π/N),
  // or by its reciprocal.
  void ApplyWindow();
  void RemoveWindow();

 private:
  void Transform(bool inverse);

  std::array<float, kSize / 2> cos_{};  // cos(2π·i/N)
  std::array<float, kSize / 2> sin_{};  // sin(2π·i/N)
  std::array<uint8_t, kSize> reversed_{};
  std::array<float, kSize> window_{};
  std::array<float, kSize> unwindow_{};
};

}  // namespace kel
