// Where the audio subsystem meets the script side: the channel sets that
// sound objects stand for (one template over the two channel families of a
// TSound, the stream channels of snd and the effect channels of dsnd) and
// the interpreter's view of the same sound system (ScriptSound). The sound
// system belongs to the audio subsystem and is only referenced.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "audio/dsound.h"
#include "audio/sound.h"
#include "audio/ssound.h"
#include "objects/object_environment.h"
#include "script/script_members.h"

namespace kel {

// "file(%s)state(%d)vol(%d)type(%d)"; the type is the channel's group.
std::string DescribeSoundChannel(const std::string& name, int state, int volume, int group);

// Seconds heard as whole milliseconds, rounded, within 0 .. 2^31 - 1.
int32_t SoundPositionMs(double seconds);

// One family (TSSound or TDSound) as ObjectSoundChannels. The operations the
// family lacks keep the neutral answers of the base.
template <class Family>
class SoundChannelSet final : public ObjectSoundChannels {
  static_assert(std::is_same_v<Family, TSSound> || std::is_same_v<Family, TDSound>);
  static constexpr bool kStream = std::is_same_v<Family, TSSound>;

 public:
  explicit SoundChannelSet(Family& channels) : channels_(channels) {}

  int Count() const override { return channels_.Count(); }
  // Not forced: a channel already holding the file keeps playing it.
  bool Load(int channel, std::string_view file, int group) override {
    if constexpr (kStream)
      return channels_.Load(channel, file, group, false, 0);
    else
      return channels_.Load(channel, file, group, false);
  }
  void Play(int channel, bool loop) override { channels_.Play(channel, loop); }
  void Stop(int channel) override { channels_.Stop(channel); }
  void Clear(int channel) override { channels_.Clear(channel); }
  void SetVolume(int channel, int volume, int fadeMs) override {
    if constexpr (kStream)
      channels_.SetVolume(channel, volume, fadeMs);
    else
      channels_.SetVolume(channel, volume);
  }
  int GetVolume(int channel) const override { return channels_.GetVolume(channel); }
  int GetState(int channel) const override { return channels_.GetState(channel); }
  std::string GetFileName(int channel) const override { return channels_.GetFileName(channel); }
  bool Swap(int a, int b) override {
    if (!Valid(a) || !Valid(b)) return false;
    channels_.Swap(a, b);
    return true;
  }
  std::string Describe(int channel) const override {
    if (!Valid(channel)) return {};
    int group;
    if constexpr (kStream)
      group = channels_.GetGroup(channel);
    else
      group = channels_.Record(channel).group;
    return DescribeSoundChannel(GetFileName(channel), GetState(channel), GetVolume(channel), group);
  }

  void SetGroup(int channel, int group) override {
    if constexpr (kStream) channels_.SetGroup(channel, group);
  }
  void Seek(int channel, int ms) override {
    if constexpr (kStream) channels_.Seek(channel, ms);
  }
  void SkipSilence(int channel, int threshold) override {
    if constexpr (kStream) channels_.SkipSilence(channel, threshold);
  }
  void SetEqualizer(int channel, std::span<const int> points, int ms) override {
    if constexpr (kStream)
      channels_.SetEqualizer(channel, points.data(), static_cast<int>(points.size()), ms);
  }
  int32_t PositionMs(int channel) const override {
    if constexpr (kStream)
      return SoundPositionMs(channels_.GetPosition(channel));
    else
      return 0;
  }
  void SetCurrentGroupVolumes(int volume) override {
    if constexpr (!kStream) channels_.SetCurrentGroupVolumes(volume);
  }

 private:
  bool Valid(int channel) const { return channel >= 0 && channel < Count(); }

  Family& channels_;
};

// One sound system as the script side sees it: the interpreter's ScriptSound
// and the channel sets handed to the object manager (its ObjectEnvironment
// entries stay valid while this lives).
class ScriptSoundView final : public ScriptSound {
 public:
  explicit ScriptSoundView(TSound& sound)
      : sound_(sound), streams_(sound.Streams()), effects_(sound.Effects()) {}

  ObjectSoundChannels* Streams() { return &streams_; }
  ObjectSoundChannels* Effects() { return &effects_; }

  // ---- ScriptSound ----
  void ResetChannels() override { sound_.ClearAll(); }
  void ApplyDeferred() override { sound_.ApplyDeferred(); }
  // Playing once or looping.
  bool StreamPlaying(int channel) const override { return streams_.GetState(channel) >= 2; }
  int32_t StreamPositionMs(int channel) const override { return streams_.PositionMs(channel); }
  int StreamChannelCount() const override { return streams_.Count(); }
  // The channel records in a saved game's stream.
  void SaveState(RecordWriter& out) override { sound_.SaveToStream(out.Stream()); }
  bool LoadState(RecordReader& in) override {
    return in.Ok() && sound_.LoadFromStream(in.Stream());
  }

 private:
  TSound& sound_;
  SoundChannelSet<TSSound> streams_;
  SoundChannelSet<TDSound> effects_;
};

}  // namespace kel
