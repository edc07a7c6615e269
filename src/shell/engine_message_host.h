// What message windows are served by in a game session: the session's font
// slots, the interpreter's backlog store, the player's settings, and voices
// on the stream channels.
#pragma once
#include "graphics/message_lib.h"

namespace kel {

class TKelScript;
class TSound;
struct TSystemData;

class EngineMessageHost final : public MessageHost {
 public:
  EngineMessageHost(TFontSlots& fonts, TSound& sound, TKelScript& script,
                    const TSystemData& settings)
      : fonts_(fonts), sound_(sound), script_(script), settings_(settings) {}

  TFontSlots& Fonts() override { return fonts_; }
  TKelLogData* Backlog() override;
  int MessageSpeed() const override;
  int AutoPlayWaitTime() const override;
  void AddAutoPlayWait(int ms) override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  void StartVoice(int channel, const std::string& file, const std::string& speaker, bool play,
                  int volume, int silenceThreshold, int startMs) override;
  void FadeOutVoices(const std::string& speaker) override;

 private:
  TFontSlots& fonts_;
  TSound& sound_;
  TKelScript& script_;
  const TSystemData& settings_;
};


}  // namespace kel
