// The cache of decoded sounds that animation files use (one per engine, in
// its AudioContext; capacity 0 until start-up sets a quarter of CacheSize): the
// generic cache keyed by file name, whose loader turns ".wav" (the strict
// reader) or ".ogg" (whole-file decode) into 44100 Hz stereo 16-bit PCM.
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "storage/cache.h"
#include "storage/memory_stream.h"

namespace kel {

class TWaveDataManager final : public TCache<MemoryStream> {
 public:
  explicit TWaveDataManager(int64_t capacity = 0) : TCache<MemoryStream>(capacity) {}

 protected:
  // The sound is the `length` bytes at the stream's position (the rest of
  // the stream when length is 0); the position is left where it was.
  std::unique_ptr<MemoryStream> LoadItem(MemoryStream* stream, int32_t length,
                                         const std::string& key) override;
  int64_t ItemSize(const MemoryStream& pcm) const override {
    return static_cast<int64_t>(pcm.Size());
  }
};

}  // namespace kel
