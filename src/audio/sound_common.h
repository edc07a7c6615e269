// What both channel families share: the deferred mode used while the
// interpreter fast-forwards a scene, and the group volume tables.
#pragma once
#include <array>
#include <cstdint>

namespace kel {

// Sound groups the engine uses.
inline constexpr int kSoundGroupMusic = 0;
inline constexpr int kSoundGroupVoice = 1;
inline constexpr int kSoundGroupEffect = 2;

// 256 group volumes (0–255), all 255 at creation.
struct GroupVolumeTable {
  GroupVolumeTable() { v.fill(255); }
  std::array<uint8_t, 256> v;
  // A group outside 0–255 reads as group 0.
  int operator[](int group) const { return v[group >= 0 && group < 256 ? group : 0]; }
  // The volume is limited to 0–255; a group outside 0–255 is ignored.
  void Set(int group, int volume);
};

// A group number made safe as a table index: clamped to 0–255.
int ClampGroup(int64_t group);

// volume × multiplier / 256 (a multiplier of 256 is 1.0), clamped to 0–255.
int ScaledGroupVolume(int64_t volume, int64_t multiplier);

// The deferred mode of an engine's channels (AudioContext::deferral): while
// it is on, the channels only remember what they are asked to do, and the
// interpreter applies it afterwards. Main thread only. Each time the mode is
// entered a new generation begins, so a channel can tell whether it was asked
// anything during this one.
class SoundDeferral {
 public:
  void Set(bool on) {
    if (on && !on_) ++generation_;
    on_ = on;
  }
  bool On() const { return on_; }
  uint32_t Generation() const { return generation_; }

 private:
  bool on_ = false;
  uint32_t generation_ = 0;
};

}  // namespace kel
