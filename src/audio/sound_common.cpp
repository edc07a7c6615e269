/*
 * Limits group numbers and volumes to 0–255, the range of the byte tables.
 */
#include "audio/sound_common.h"

#include <algorithm>

namespace kel {

void GroupVolumeTable::Set(int group, int volume) {
  if (group < 0 || group > 255) return;
  v[group] = static_cast<uint8_t>(std::clamp(volume, 0, 255));
}

int ClampGroup(int64_t group) { return static_cast<int>(std::clamp<int64_t>(group, 0, 255)); }

int ScaledGroupVolume(int64_t volume, int64_t multiplier) {
  // With both factors cut to 32 bits the product fits in 64; 255 × 128 / 256 gives 127.
  volume = std::clamp<int64_t>(volume, INT32_MIN, INT32_MAX);
  multiplier = std::clamp<int64_t>(multiplier, INT32_MIN, INT32_MAX);
  return static_cast<int>(std::clamp<int64_t>(volume * multiplier / 256, 0, 255));
}

}  // namespace kel
