// A message host for windows and buttons in object tests: coded bitmap
// fonts, a settable message speed, the voices started recorded.
#pragma once
#include <string>
#include <vector>

#include "fixtures/text_rig.h"
#include "graphics/message_lib.h"
#include "script/log_data.h"

namespace kel::test {

class FakeMessageHost : public MessageHost {
 public:
  FakeMessageHost() { test::UseCodedFonts(fonts, 24); }
  TFontSlots& Fonts() override { return fonts; }
  TKelLogData* Backlog() override { return log; }
  int MessageSpeed() const override { return speed; }
  void StartVoice(int channel, const std::string& file, const std::string& speaker, bool play,
                  int volume, int silence, int start) override {
    voices.push_back({channel, file, speaker, play, volume, silence, start});
  }
  struct Voice {
    int channel;
    std::string file, speaker;
    bool play;
    int volume, silence, start;
  };
  TFontSlots fonts;
  TKelLogData* log = nullptr;
  int speed = 0;
  std::vector<Voice> voices;
};

}  // namespace kel::test
