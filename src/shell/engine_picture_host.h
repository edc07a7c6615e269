// What the engine gives its image layers and animations: the image and wave
// caches, the sound object's effect and stream channels, the random table,
// the game file lookup, the interpreter's scene-skip flag and the message
// window opacity setting.
#pragma once
#include "graphics/picture_host.h"

namespace kel {

struct EngineContext;
class TSound;
class TKelScript;

class EnginePictureHost final : public PictureHost {
 public:
  // The caches, the file lookup and the random table are the context's.
  EnginePictureHost(EngineContext& context, TSound& sound, const TKelScript& script)
      : context_(context), sound_(sound), script_(script) {}

  TARGB8888* AcquireImage(MemoryStream& stream, int32_t length, std::string_view key) override;
  void ReleaseImage(TARGB8888* image) override;
  const MemoryStream* AcquireWave(MemoryStream& stream, int32_t length,
                                  std::string_view key) override;
  void ReleaseWave(const MemoryStream* wave) override;
  void PlayEffect(int channel, const MemoryStream& pcm, std::string_view name, int volume) override;
  double StreamLevel(int channel) override;
  int StreamChannelCount() const override;
  int EffectChannelCount() const override;
  int32_t Random(int32_t n) override;
  std::string ResolveFile(std::string_view name) override;
  std::optional<MemoryStream> OpenFile(std::string_view resolvedName) override;
  bool SceneSkipActive() const override;
  // The player's "MessageAlpha" setting, for the "*message" and "*mesalpha"
  // layers of message windows' frame pictures.
  int MessageOpacity() const override;

 private:
  EngineContext& context_;
  TSound& sound_;
  const TKelScript& script_;
};

}  // namespace kel
