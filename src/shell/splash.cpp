/*
 * Builds each start-up frame from a kept background, draws the progress strip over it, presents it
 * and then sleeps, so the caller is held up at every step.
 */
#include "shell/splash.h"

#include <algorithm>
#include <string>

#include "graphics/image_decode.h"

namespace kel {

Splash::Splash(platform::Display& display, platform::Clock& clock)
    : display_(display), clock_(clock), picture_(kWidth * kHeight, 0xFF888888u) {
  text_.Open("SYSTEM", 16);
}

void Splash::LoadPicture(std::string_view bytes) {
  DecodedImage img = DecodePng({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  if (!img.ok()) return;
  // Black replaces the grey first, so a picture smaller than 640 by 480 gets black to its right
  // and below it; a larger one is cropped there.
  std::fill(picture_.begin(), picture_.end(), 0xFF000000u);
  for (int y = 0; y < std::min(kHeight, img.height); ++y)
    std::copy_n(img.pixels.begin() + static_cast<ptrdiff_t>(y) * img.width,
                std::min(kWidth, img.width), picture_.begin() + static_cast<ptrdiff_t>(y) * kWidth);
}

void Splash::ShowProgress(std::string_view text, int percent) {
  // Starting from the kept picture leaves the previous step's text out of this frame.
  frame_ = picture_;
  for (int y = 456; y < kHeight; ++y) std::fill_n(frame_.begin() + y * kWidth, kWidth, 0xFF000000u);
  // 50 percent gives 50 * 640 / 100 = 320 pixels; the clamp keeps the fill inside its row.
  const int bar = std::clamp(percent, 0, 100) * kWidth / 100;
  for (int y = 457; y < 459; ++y) std::fill_n(frame_.begin() + y * kWidth, bar, 0xFFFFFFFFu);
  text_.Draw(frame_.data(), kWidth, kHeight, kWidth, 20, 460, text, 0xFFFFFF, std::nullopt);
  const std::string pct = std::to_string(percent) + " %";
  text_.Draw(frame_.data(), kWidth, kHeight, kWidth, 580, 460, pct, 0xFFFFFF, std::nullopt);
  display_.Present({frame_.data(), kWidth, kHeight, kWidth}, {});
  clock_.SleepMs(100);
}

}  // namespace kel
