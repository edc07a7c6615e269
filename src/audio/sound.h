// Both channel families behind one owner: the 15 effect channels and the 8
// stream channels on one sound device, their group volumes, deferred mode and
// save records (all effect records, then all stream records); and the sound
// of a playing movie.
#pragma once
#include <cstdint>

#include "audio/audio_context.h"
#include "audio/dsound.h"
#include "audio/movie_sound.h"
#include "audio/sound_device.h"
#include "audio/ssound.h"
#include "storage/memory_stream.h"

namespace kel {

// The player's volume settings (configuration keys BGMVolume, MulBGMVolume
// and so on; multipliers are 256 for 1.0).
struct VolumeSettings {
  int64_t bgm = 255, mulBgm = 256;
  int64_t voice = 255, mulVoice = 256;
  int64_t se = 255, mulSe = 256;
};

// The script side reaches it through adapters of its own (objects/
// sound_channels.h); the audio subsystem knows nothing of scripts.
class TSound final {
 public:
  TSound(AudioContext& context, SoundDevice& device, int64_t streamLength);

  TDSound& Effects() { return effects_; }
  TSSound& Streams() { return streams_; }
  TMovieSound& Movie() { return movie_; }
  // Entry group of the group volume table (0–255).
  int GroupVolume(int group) const { return streams_.GroupVolume(group); }

  // Off: every effect channel stops and the stream buffer is detached; on:
  // the stream buffer plays again.
  void Enable(bool on);
  // Sets entry group of both group tables.
  void SetGroupVolume(int group, int volume);
  void ApplyGroupVolumes();
  // Groups 0, 1 and 2 from the settings (volume × multiplier / 256, limited
  // to 0–255), then ApplyGroupVolumes.
  void ApplyVolumeSettings(const VolumeSettings& s);
  // Leaves deferred mode, then both families apply what was asked of them
  // while it was on.
  void ApplyDeferred();
  // Stops and empties every channel (shutdown, reset).
  void ClearAll();

  void SaveToStream(MemoryStream& out);
  // False when the stream ends early or a record is damaged; whatever could
  // be restored is.
  bool LoadFromStream(MemoryStream& in);

  // Bytes SaveToStream writes.
  static size_t SavedSize();

 private:
  AudioContext& context_;
  SoundDevice& device_;
  TDSound effects_;
  TSSound streams_;
  TMovieSound movie_;
};

}  // namespace kel
