// The two channel families of the sound system as sound objects see them:
// the stream channels (snd) and the effect channels (dsnd) of one TSound.
// The command sets reach the channels through these; the sound system
// belongs to the audio subsystem and is only referenced.
#pragma once
#include <string>

#include "audio/sound.h"
#include "objects/object_environment.h"

namespace kel {

class TKelObjectDataCustom;

class StreamChannelSet final : public ObjectSoundChannels {
 public:
  explicit StreamChannelSet(TSSound& channels) : Channels(channels) {}
  int Count() const override { return Channels.Count(); }
  bool Swap(int a, int b) override;
  std::string Describe(int channel) const override;

  TSSound& Channels;
};

class EffectChannelSet final : public ObjectSoundChannels {
 public:
  explicit EffectChannelSet(TDSound& channels) : Channels(channels) {}
  int Count() const override { return Channels.Count(); }
  bool Swap(int a, int b) override;
  std::string Describe(int channel) const override;

  TDSound& Channels;
};

// Both families of one sound system; its Environment entries are handed to
// the object manager and stay valid while this lives.
class SoundChannelSets {
 public:
  explicit SoundChannelSets(TSound& sound) : streams_(sound.Streams()), effects_(sound.Effects()) {}
  ObjectSoundChannels* Streams() { return &streams_; }
  ObjectSoundChannels* Effects() { return &effects_; }

 private:
  StreamChannelSet streams_;
  EffectChannelSet effects_;
};

// The channels a sound object stands for, or null when the object is not of
// that family or no sound system was given.
TSSound* StreamChannelsOf(const TKelObjectDataCustom& object);
TDSound* EffectChannelsOf(const TKelObjectDataCustom& object);

}  // namespace kel
