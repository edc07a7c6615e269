// The stream mixer: eight decoder slots summed into one buffer of L bytes,
// filled a half at a time on the mixing thread. Its lock is held while a half
// is mixed, so a slot change from the main thread waits until the mix is done.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/ogg_data.h"

namespace kel {

class TOggPlayer {
 public:
  static constexpr int kSlots = 8;

  explicit TOggPlayer(size_t bufferLength);

  // Puts decoder (not owned; null empties) into slot index, first taking it
  // out of any other slot.
  void SetSlot(int index, TOggData* decoder);
  void SwapSlots(int a, int b);
  TOggData* Slot(int index);

  // Fills every slot's decoder for L/2 bytes and mixes those that gave sound:
  // per sample the sum, times the master volume (255/255), limited to
  // −32767..32767. Returns the half just mixed (L/2 bytes).
  const uint8_t* MixHalf();
  size_t HalfLength() const { return buffer_.size() / 2; }

 private:
  std::mutex mu_;
  std::array<TOggData*, kSlots> slots_{};
  std::vector<uint8_t> buffer_;
  std::vector<int32_t> mix_;
  int half_ = 1;
  int master_ = 255;
};

}  // namespace kel
