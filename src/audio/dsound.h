// The effect channels: short sounds decoded whole into the sound device's
// static buffers and played once or looping, one 142-byte record each.
// Main thread only (the device guards what its mixing thread reads).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "audio/audio_context.h"
#include "audio/sound_common.h"
#include "audio/sound_device.h"
#include "audio/sound_record.h"
#include "storage/memory_stream.h"

namespace kel {

class TDSound {
 public:
  // A second start within this many milliseconds of the last is ignored.
  static constexpr uint64_t kRestartGuardMs = 25;

  TDSound(AudioContext& context, SoundDevice& device);
  ~TDSound();
  TDSound(const TDSound&) = delete;
  TDSound& operator=(const TDSound&) = delete;

  // The device's channel count minus the one that carries the streams.
  int Count() const { return count_; }

  // False when the name does not resolve (the channel is unchanged) or the
  // file is not a readable Ogg Vorbis stream (the channel is left empty and
  // LastError() says why). Nothing is thrown.
  bool Load(int index, std::string_view fileName, int group, bool force);
  // Animation sounds: PCM ready from the wave cache (44100 Hz stereo 16-bit);
  // the record is marked transient, so saves leave it out.
  bool LoadPcm(int index, const MemoryStream& pcm, std::string_view name, int group, bool force);
  void Play(int index, bool loop);
  void Stop(int index);
  // Only stored; takes effect at the next Play.
  void SetVolume(int index, int volume);
  int GetVolume(int index) const;
  int GetState(int index) const;
  std::string GetFileName(int index) const;
  void Clear(int index);
  void ClearAll();
  void Swap(int a, int b);

  void SetGroupVolume(int group, int volume);
  int GroupVolume(int group) const { return groups_[group]; }
  void ApplyGroupVolumes();
  // The current group volume of every channel (until each next starts).
  void SetCurrentGroupVolumes(int volume);
  int CurrentGroupVolume(int index) const;

  void SaveToStream(MemoryStream& out);
  // False when the stream ends early or a record is damaged.
  bool LoadFromStream(MemoryStream& in);
  void ApplyDeferred();

  const std::string& LastError() const { return lastError_; }
  EffectRecord Record(int index) const;

 private:
  struct Deferred {
    uint32_t generation = 0;
    std::string name;
    int state = 0;
    int group = 0;
    int volume = 255;
  };
  struct Channel {
    EffectRecord record;
    int groupVolume = 255;
    std::optional<uint64_t> lastStartMs;
    Deferred deferred;
  };
  bool Valid(int i) const { return i >= 0 && i < count_; }
  Deferred& Defer(int index);
  // Steps from "store the group" on, with the PCM given.
  bool Attach(int index, const MemoryStream& pcm, std::string_view resolved, int group,
              bool transient);

  AudioContext& context_;
  SoundDevice& device_;
  int count_;
  std::array<Channel, SoundDevice::kStaticChannels> channels_;
  GroupVolumeTable groups_;
  std::string lastError_;
};

}  // namespace kel
