/*
 * Sums the slots' decoders in 32 bits, then clips once into alternating halves of one output
 * buffer, all under the player's lock.
 */
#include "audio/ogg_player.h"

#include <algorithm>
#include <cstring>

namespace kel {

// Rounding down to a multiple of 8 keeps whole 4-byte frames in each half; mix_ has one value per
// 16-bit sample of a half.
TOggPlayer::TOggPlayer(size_t bufferLength)
    : buffer_(bufferLength & ~size_t{7}, 0), mix_(buffer_.size() / 4, 0) {}

void TOggPlayer::SetSlot(int index, TOggData* decoder) {
  if (index < 0 || index >= kSlots) return;
  std::lock_guard lock(mu_);
  // A decoder held in two slots would be filled twice per mix and skip ahead.
  if (decoder)
    for (TOggData*& s : slots_)
      if (s == decoder) s = nullptr;
  slots_[index] = decoder;
}

void TOggPlayer::SwapSlots(int a, int b) {
  if (a < 0 || a >= kSlots || b < 0 || b >= kSlots) return;
  std::lock_guard lock(mu_);
  std::swap(slots_[a], slots_[b]);
}

TOggData* TOggPlayer::Slot(int index) {
  if (index < 0 || index >= kSlots) return nullptr;
  std::lock_guard lock(mu_);
  return slots_[index];
}

const uint8_t* TOggPlayer::MixHalf() {
  std::lock_guard lock(mu_);
  half_ = 1 - half_;
  const size_t half = buffer_.size() / 2;
  std::fill(mix_.begin(), mix_.end(), 0);
  for (TOggData* d : slots_)
    if (d) d->FillHalf(mix_.data());
  auto* out = reinterpret_cast<int16_t*>(buffer_.data() + half_ * half);
  // Two samples of 30000 sum to 60000 and leave as 32767.
  for (size_t i = 0; i < mix_.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(mix_[i] * master_ / 255, -32767, 32767));
  return buffer_.data() + half_ * half;
}

}  // namespace kel
