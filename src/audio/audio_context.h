// The audio part of an engine context: what the channel families share
// besides the sound device. One per engine.
#pragma once
#include "storage/storage_context.h"

namespace kel {

struct AudioContext {
  explicit AudioContext(StorageContext& storage) : files(storage.files) {}
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;

  GameFiles& files;  // sound files are found through the game file lookup
};

}  // namespace kel
