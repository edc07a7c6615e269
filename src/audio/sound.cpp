/*
 * Passes each request to the effect channels first and the stream channels second, which keeps
 * their group tables in step and fixes the order of the saved records.
 */
#include "audio/sound.h"

namespace kel {

TSound::TSound(AudioContext& context, SoundDevice& device, int64_t streamLength)
    : context_(context),
      device_(device),
      effects_(context, device),
      streams_(context, device, streamLength),
      movie_(device) {}

void TSound::Enable(bool on) {
  // Switching on again does not restart the effects stopped here.
  if (!on)
    for (int i = 0; i < effects_.Count(); ++i) device_.StopChannel(i);
  streams_.Enable(on);
}

void TSound::SetGroupVolume(int group, int volume) {
  effects_.SetGroupVolume(group, volume);
  streams_.SetGroupVolume(group, volume);
}

void TSound::ApplyGroupVolumes() {
  effects_.ApplyGroupVolumes();
  streams_.ApplyGroupVolumes();
}

void TSound::ApplyVolumeSettings(const VolumeSettings& s) {
  SetGroupVolume(kSoundGroupMusic, ScaledGroupVolume(s.bgm, s.mulBgm));
  SetGroupVolume(kSoundGroupVoice, ScaledGroupVolume(s.voice, s.mulVoice));
  SetGroupVolume(kSoundGroupEffect, ScaledGroupVolume(s.se, s.mulSe));
  ApplyGroupVolumes();
}

void TSound::ApplyDeferred() {
  // The mode goes off first, since channels only remember requests while it is on.
  context_.deferral.Set(false);
  effects_.ApplyDeferred();
  streams_.ApplyDeferred();
}

void TSound::ClearAll() {
  effects_.ClearAll();
  streams_.ClearAll();
  movie_.Clear();
}

void TSound::SaveToStream(MemoryStream& out) {
  effects_.SaveToStream(out);
  streams_.SaveToStream(out);
}

bool TSound::LoadFromStream(MemoryStream& in) {
  // Both loads run before the results are combined, so a damaged effect record does not keep the
  // streams from being read.
  const bool a = effects_.LoadFromStream(in);
  const bool b = streams_.LoadFromStream(in);
  return a && b;
}

size_t TSound::SavedSize() {
  // Counts every channel, in use or not.
  return static_cast<size_t>(SoundDevice::kStaticChannels) * EffectRecord::kSize +
         static_cast<size_t>(TSSound::kChannels) * StreamRecord::kSize;
}

}  // namespace kel
