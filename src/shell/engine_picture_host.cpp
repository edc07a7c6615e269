/*
 * Serves image layers and animations from the context's caches, random table and file lookup, and
 * from the sound object's channels. Images and waves are acquired by key and go back through the
 * matching release call. Channel numbers are checked here against the current count, so one out of
 * range plays nothing or reads as level 0.
 */
#include "shell/engine_picture_host.h"

#include "audio/sound.h"
#include "audio/sound_common.h"
#include "objects/math_functions.h"
#include "script/interpreter.h"
#include "shell/engine_context.h"

namespace kel {

TARGB8888* EnginePictureHost::AcquireImage(MemoryStream& stream, int32_t length,
                                           std::string_view key) {
  return context_.graphics.images.Acquire(&stream, length, key);
}

void EnginePictureHost::ReleaseImage(TARGB8888* image) { context_.graphics.images.Release(image); }

const MemoryStream* EnginePictureHost::AcquireWave(MemoryStream& stream, int32_t length,
                                                   std::string_view key) {
  return context_.audio.waves.Acquire(&stream, length, key);
}

void EnginePictureHost::ReleaseWave(const MemoryStream* wave) {
  // The cache hands out what it owns; releasing does not change the sound.
  context_.audio.waves.Release(const_cast<MemoryStream*>(wave));
}

void EnginePictureHost::PlayEffect(int channel, const MemoryStream& pcm, std::string_view name,
                                   int volume) {
  TDSound& effects = sound_.Effects();
  if (channel < 0 || channel >= effects.Count()) return;
  // Loading comes first: when it fails, the channel's volume is left alone and nothing is started.
  if (!effects.LoadPcm(channel, pcm, name, kSoundGroupEffect, false)) return;
  effects.SetVolume(channel, volume);
  effects.Play(channel, false);
}

double EnginePictureHost::StreamLevel(int channel) {
  TSSound& streams = sound_.Streams();
  if (channel < 0 || channel >= streams.Count()) return 0;
  return streams.GetLevel(channel, 2);
}

int EnginePictureHost::StreamChannelCount() const { return sound_.Streams().Count(); }
int EnginePictureHost::EffectChannelCount() const { return sound_.Effects().Count(); }

// A negative n gives 0 without calling MathRandom; 0 and above are passed on.
int32_t EnginePictureHost::Random(int32_t n) { return n < 0 ? 0 : MathRandom(context_.script.random, n); }

std::string EnginePictureHost::ResolveFile(std::string_view name) { return context_.storage.files.Resolve(name); }

std::optional<MemoryStream> EnginePictureHost::OpenFile(std::string_view resolvedName) {
  // A damaged pack member is a picture that does not load.
  GameFileRead read = context_.storage.files.Open(resolvedName);
  // Only the stream is handed on. The error text in the read result is dropped, so the caller
  // cannot learn why a file did not open.
  return std::move(read.stream);
}

bool EnginePictureHost::SceneSkipActive() const { return script_.SceneSkipActive; }

// Read from the active settings at each call, so a changed setting counts from the next call on.
int EnginePictureHost::MessageOpacity() const { return context_.storage.settings.active.MessageAlpha; }

}  // namespace kel
