// What animations and image layers need from the rest of the engine, as one
// small interface their owner implements: the caches of decoded pictures and
// sounds, the effect and stream channels that animation sounds use, the
// shared random table, the file lookup, and two settings. Nothing here is
// process-wide: two engines in one process give their layers two hosts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/memory_stream.h"

namespace kel {

class TARGB8888;

class AnimationHost {
 public:
  virtual ~AnimationHost() = default;

  // The picture decoded from the length bytes at the stream's position, shared
  // under key (lower-cased by the cache); the stream is left after them. Null
  // when the bytes do not decode. Every picture acquired is released once.
  virtual TARGB8888* AcquireImage(MemoryStream& stream, int32_t length, std::string_view key) = 0;
  virtual void ReleaseImage(TARGB8888* image) = 0;
  // The same for sounds: 44100 Hz stereo 16-bit PCM, keyed ".wav" or ".ogg".
  virtual const MemoryStream* AcquireWave(MemoryStream& stream, int32_t length,
                                          std::string_view key) = 0;
  virtual void ReleaseWave(const MemoryStream* wave) = 0;

  // Plays pcm once on effect channel `channel` in the sound-effect group at
  // `volume` (0-255); nothing for a channel out of range.
  virtual void PlayEffect(int channel, const MemoryStream& pcm, std::string_view name,
                          int volume) = 0;
  // The level (0 to 1) heard on both sides of stream channel `channel`.
  virtual double StreamLevel(int channel) = 0;
  virtual int StreamChannelCount() const = 0;
  virtual int EffectChannelCount() const = 0;

  // The random value for n of the shared table: the next value modulo n for
  // n > 0, 0 for n = 0.
  virtual int32_t Random(int32_t n) = 0;

  // The message window's opacity setting (255 opaque), for "*message" layers.
  virtual int MessageOpacity() const { return 255; }
};

class PictureHost : public AnimationHost {
 public:
  // The file lookup: the name under which a game file will be read (empty
  // when there is none) and its bytes.
  virtual std::string ResolveFile(std::string_view name) = 0;
  virtual std::optional<MemoryStream> OpenFile(std::string_view resolvedName) = 0;
  // While the scene-skip picture is shown, layers only record what they are
  // asked to load and show.
  virtual bool SceneSkipActive() const { return false; }
};

}  // namespace kel
