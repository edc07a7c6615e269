// The audio part of an engine context: what the channel families share
// besides the sound device. One per engine; a new shared part of the sound
// system joins it here as a member.
#pragma once
#include "audio/sound_common.h"
#include "audio/wave_data_manager.h"
#include "storage/storage_context.h"

namespace kel {

struct AudioContext {
  explicit AudioContext(StorageContext& storage) : files(storage.files) {}
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;

  GameFiles& files;         // sound files are found through the game file lookup
  TWaveDataManager waves;   // decoded sounds of animation files
  SoundDeferral deferral;   // the channels' deferred mode
};

}  // namespace kel
