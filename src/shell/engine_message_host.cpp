/*
 * Answers message windows from the player's settings and the interpreter, and plays their voices
 * on the stream channels. StartVoice tags each stream it loads with the speaker's voice group and
 * extra value 1, and FadeOutVoices finds them again by that tag. Mute and volume are looked up by
 * the same group number.
 */
#include "shell/engine_message_host.h"

#include <algorithm>

#include "audio/sound.h"
#include "script/interpreter.h"
#include "script/log_data.h"
#include "storage/system_config.h"

namespace kel {

TKelLogData* EngineMessageHost::Backlog() { return &script_.Backlog(); }
int EngineMessageHost::MessageSpeed() const { return settings_.MessageSpeed; }
int EngineMessageHost::AutoPlayWaitTime() const { return settings_.AutoPlayWaitTime; }
int EngineMessageHost::ScreenWidth() const { return settings_.ScreenWidth; }
int EngineMessageHost::ScreenHeight() const { return settings_.ScreenHeight; }

void EngineMessageHost::AddAutoPlayWait(int ms) {
  // The sum is taken in 64 bits before it is clamped, so a large wait cannot overflow and a
  // negative one stops at 0: 100 with ms -300 gives 0.
  script_.AutoTimer = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{script_.AutoTimer} + ms, 0, INT32_MAX));
}

void EngineMessageHost::StartVoice(int channel, const std::string& file,
                                   const std::string& speaker, bool play, int volume,
                                   int silenceThreshold, int startMs) {
  TSSound& streams = sound_.Streams();
  if (channel < 0 || channel >= streams.Count()) return;
  const int group = VoiceGroupOf(settings_, speaker);
  // Stopped before the checks below, so a muted or skipped line still cuts off what this channel
  // was playing.
  streams.Stop(channel);
  if (settings_.ActorMute[static_cast<size_t>(group)] != 0 || !play || script_.FastMode) return;
  // A voice is loaded with the speaker's group and extra value 1, so that a
  // new page can find it.
  if (!streams.Load(channel, file, group, true, 1)) return;
  // Multiplied before the division to keep precision: 128 * 200 / 255 gives 100.
  streams.SetVolume(channel, settings_.ActorVolume[static_cast<size_t>(group)] * volume / 255, 0);
  if (startMs > 0) streams.Seek(channel, startMs);
  if (silenceThreshold > 0) streams.SkipSilence(channel, silenceThreshold);
  streams.Play(channel, false);
}

void EngineMessageHost::FadeOutVoices(const std::string& speaker) {
  TSSound& streams = sound_.Streams();
  const int group = VoiceGroupOf(settings_, speaker);
  for (int i = 0; i < streams.Count(); ++i) {
    const StreamRecord r = streams.Record(i);
    if (r.state == 2 && r.extra == 1 && r.group == group) streams.SetVolume(i, 0, 500);
  }
}

}  // namespace kel
