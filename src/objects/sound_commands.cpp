// snd and dsnd: thin calls of the channel operations and queries whose
// answers go to ResultInt and ResultStr, through the one interface of a
// channel family (ObjectSoundChannels). An object stands for the channel
// ChannelOfName(its name) of its family and stores nothing itself. Without a
// sound system the commands are known and act on nothing.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "audio/sound_common.h"
#include "audio/ssound.h"
#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// The most arguments "eq" reads: a gain, the time and 15 more gains.
constexpr int kMaxEqualizerArguments = 17;

// The registry gives these sets to sound objects only, which always have a
// family (NoSoundChannels without a sound system).
ObjectSoundChannels& ChannelsOf(Obj& o) {
  ObjectSoundChannels* c = o.SoundChannels();
  return c ? *c : NoSoundChannels();
}
int ChannelOf(const Obj& o) { return ChannelOfName(o.Name); }

const std::string& StateText(int state) {
  static const std::array<std::string, 4> kTexts = {"NoFile", "Stop", "Play", "LoopPlay"};
  return kTexts[static_cast<size_t>(std::clamp(state, 0, 3))];
}

void ReportNumber(TKelScript& s, int32_t value) {
  s.SetResultInt(value);
  s.SetResultStr(std::string());
}

// ---- Both families ----

// Loads with the family's group; the two families log their own message.
template <int Group, const std::string& (*FailedText)()>
void Load(TKelScript& s, const TWordBuf& w, Obj& o) {
  const std::string name = ArgText(s, w, 1);
  if (!ChannelsOf(o).Load(ChannelOf(o), name, Group)) s.ReportError(FailedText() + name);
  s.FreezeNextTick();  // loading time must not shorten waits or jump animations
}

void Clear(TKelScript&, const TWordBuf&, Obj& o) { ChannelsOf(o).Clear(ChannelOf(o)); }

void Play(TKelScript& s, const TWordBuf& w, Obj& o) {
  const bool loop = ArgInt(s, w, 1) == 1;
  ChannelsOf(o).Play(ChannelOf(o), loop);
}

void Stop(TKelScript&, const TWordBuf&, Obj& o) { ChannelsOf(o).Stop(ChannelOf(o)); }

void FileName(TKelScript& s, const TWordBuf&, Obj& o) {
  const std::string name = ChannelsOf(o).GetFileName(ChannelOf(o));
  s.SetResultInt(name.empty() ? 0 : 1);
  s.SetResultStr(name);
}

void State(TKelScript& s, const TWordBuf&, Obj& o) {
  const int state = ChannelsOf(o).GetState(ChannelOf(o));
  s.SetResultInt(state);
  s.SetResultStr(StateText(state));
}

void GetVolume(TKelScript& s, const TWordBuf&, Obj& o) {
  ReportNumber(s, ChannelsOf(o).GetVolume(ChannelOf(o)));
}

// ---- snd ----

void StreamVolume(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  const int32_t ms = ArgInt(s, w, 2);
  ChannelsOf(o).SetVolume(ChannelOf(o), volume, ms);
}

void StreamGroup(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t group = ArgInt(s, w, 1);
  ChannelsOf(o).SetGroup(ChannelOf(o), group);
}

void StreamSeek(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t ms = ArgInt(s, w, 1);
  ChannelsOf(o).Seek(ChannelOf(o), ms);
}

void StreamSkipSilence(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t threshold = ArgInt(s, w, 1);
  ChannelsOf(o).SkipSilence(ChannelOf(o), threshold);
}

void StreamEqualizer(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int given = std::max(w.Count - 1, 0);
  const int read = std::min(given, kMaxEqualizerArguments);
  std::array<int, kMaxEqualizerArguments> args{};
  for (int i = 0; i < read; ++i) args[static_cast<size_t>(i)] = ArgInt(s, w, i + 1);
  // More than 17 arguments is no band count either: nothing happens.
  if (given > kMaxEqualizerArguments) return;
  const auto request = ParseEqualizerArguments(std::span<const int>(args.data(), read));
  if (!request) return;
  ChannelsOf(o).SetEqualizer(
      ChannelOf(o),
      std::span<const int>(request->points.data(), static_cast<size_t>(request->count)),
      request->ms);
}

// The two channels given, each moved into range, whatever object is asked.
void StreamSwap(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t a = ArgInt(s, w, 1);
  const int32_t b = ArgInt(s, w, 2);
  ObjectSoundChannels& c = ChannelsOf(o);
  const int last = c.Count() - 1;
  if (last < 0) return;
  c.Swap(std::clamp(a, 0, last), std::clamp(b, 0, last));
}

// Milliseconds heard so far.
void StreamTime(TKelScript& s, const TWordBuf&, Obj& o) {
  ReportNumber(s, ChannelsOf(o).PositionMs(ChannelOf(o)));
}

// ---- dsnd ----

// Stored only: it takes effect at the channel's next start.
void EffectVolume(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  ChannelsOf(o).SetVolume(ChannelOf(o), volume, 0);
}

// Every effect channel, whatever object is asked.
void EffectGroupVolumes(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  ChannelsOf(o).SetCurrentGroupVolumes(volume);
}

constexpr ObjectCommand kSoundCommands[] = {
    {"i", Clear},
    {"l", Load<kSoundGroupMusic, objects_text::StreamLoadFailed>},
    {"p", Play},
    {"s", Stop},
    {"v", StreamVolume},
    {"t", StreamGroup},
    {"sk", StreamSeek},
    {"sv", StreamSkipSilence},
    {"eq", StreamEqualizer},
    {"sw", StreamSwap},
    {"gf", FileName},
    {"gp", State},
    {"gv", GetVolume},
    {"gt", StreamTime},
};

constexpr ObjectCommand kDirectSoundCommands[] = {
    {"i", Clear},        {"l", Load<kSoundGroupEffect, objects_text::EffectLoadFailed>},
    {"p", Play},         {"s", Stop},
    {"v", EffectVolume}, {"mv", EffectGroupVolumes},
    {"gf", FileName},    {"gp", State},
    {"gv", GetVolume},
};

}  // namespace

const ObjectCommandSet kSoundCommandSet{kSoundCommands};

const ObjectCommandSet kDirectSoundCommandSet{kDirectSoundCommands};

}  // namespace kel
