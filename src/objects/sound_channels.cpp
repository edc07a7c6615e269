/*
 * Formats a channel's state as text and converts playback seconds to integer milliseconds.
 */
#include "objects/sound_channels.h"

#include <algorithm>
#include <cmath>

namespace kel {

std::string DescribeSoundChannel(const std::string& name, int state, int volume, int group) {
  return "file(" + name + ")state(" + std::to_string(state) + ")vol(" + std::to_string(volume) +
         ")type(" + std::to_string(group) + ")";
}

int32_t SoundPositionMs(double seconds) {
  // Clamping before scaling keeps the product inside int32_t: 3000000 seconds gives 2147483000, -1
  // gives 0.
  return static_cast<int32_t>(std::lround(std::clamp(seconds, 0.0, 2147483.0) * 1000.0));
}

}  // namespace kel
