// snd and dsnd: thin calls of the channel operations and queries whose
// answers go to ResultInt and ResultStr. Without a sound system the commands
// are known and act on nothing.
#include "objects/command_sets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "objects/command_sets.h"
#include "objects/sound_channels.h"
#include "script/error_log.h"
#include "text/cp932.h"

namespace kel {

namespace {

using text::operator""_sj;
using Obj = TKelObjectDataCustom;

// The most arguments "eq" reads: a gain, the time and 15 more gains.
constexpr int kMaxEqualizerArguments = 17;

int ChannelOf(const Obj& o) { return ChannelOfName(o.Name); }

const std::string& StateText(int state) {
  static const std::array<std::string, 4> kTexts = {"NoFile", "Stop", "Play", "LoopPlay"};
  return kTexts[static_cast<size_t>(std::clamp(state, 0, 3))];
}

void ReportFileName(TKelScript& s, const std::string& name) {
  s.SetResultInt(name.empty() ? 0 : 1);
  s.SetResultStr(name);
}

void ReportState(TKelScript& s, int state) {
  s.SetResultInt(state);
  s.SetResultStr(StateText(state));
}

void ReportNumber(TKelScript& s, int32_t value) {
  s.SetResultInt(value);
  s.SetResultStr(std::string());
}

// ---- Both families: ChannelsOf is StreamChannelsOf or EffectChannelsOf ----

template <auto ChannelsOf>
void Clear(TKelScript&, const TWordBuf&, Obj& o) {
  if (auto* c = ChannelsOf(o)) c->Clear(ChannelOf(o));
}

template <auto ChannelsOf>
void Play(TKelScript& s, const TWordBuf& w, Obj& o) {
  const bool loop = ArgInt(s, w, 1) == 1;
  if (auto* c = ChannelsOf(o)) c->Play(ChannelOf(o), loop);
}

template <auto ChannelsOf>
void Stop(TKelScript&, const TWordBuf&, Obj& o) {
  if (auto* c = ChannelsOf(o)) c->Stop(ChannelOf(o));
}

template <auto ChannelsOf>
void FileName(TKelScript& s, const TWordBuf&, Obj& o) {
  auto* c = ChannelsOf(o);
  ReportFileName(s, c ? c->GetFileName(ChannelOf(o)) : std::string());
}

template <auto ChannelsOf>
void State(TKelScript& s, const TWordBuf&, Obj& o) {
  auto* c = ChannelsOf(o);
  ReportState(s, c ? c->GetState(ChannelOf(o)) : 0);
}

template <auto ChannelsOf>
void GetVolume(TKelScript& s, const TWordBuf&, Obj& o) {
  auto* c = ChannelsOf(o);
  ReportNumber(s, c ? c->GetVolume(ChannelOf(o)) : 255);
}

// ---- snd ----

void StreamLoad(TKelScript& s, const TWordBuf& w, Obj& o) {
  // The colon after \l is full-width here and ASCII in the dsnd message: both
  // are kept byte for byte as the engine has always logged them.
  static const std::string kFailed = "\\l：サウンドデータのロードに失敗："_sj;
  const std::string name = ArgText(s, w, 1);
  TSSound* c = StreamChannelsOf(o);
  if (c && !c->Load(ChannelOf(o), name, kSoundGroupMusic, false, 0)) ReportError(kFailed + name);
  s.FreezeNextTick();  // loading time must not shorten waits or jump animations
}

void StreamVolume(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  const int32_t ms = ArgInt(s, w, 2);
  if (TSSound* c = StreamChannelsOf(o)) c->SetVolume(ChannelOf(o), volume, ms);
}

void StreamGroup(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t group = ArgInt(s, w, 1);
  if (TSSound* c = StreamChannelsOf(o)) c->SetGroup(ChannelOf(o), group);
}

void StreamSeek(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t ms = ArgInt(s, w, 1);
  if (TSSound* c = StreamChannelsOf(o)) c->Seek(ChannelOf(o), ms);
}

void StreamSkipSilence(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t threshold = ArgInt(s, w, 1);
  if (TSSound* c = StreamChannelsOf(o)) c->SkipSilence(ChannelOf(o), threshold);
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
  if (TSSound* c = StreamChannelsOf(o))
    c->SetEqualizer(ChannelOf(o), request->points.data(), request->count, request->ms);
}

void StreamSwap(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t a = ArgInt(s, w, 1);
  const int32_t b = ArgInt(s, w, 2);
  TSSound* c = StreamChannelsOf(o);
  if (!c) return;
  const int last = c->Count() - 1;
  c->Swap(std::clamp(a, 0, last), std::clamp(b, 0, last));
}

// Milliseconds heard so far.
void StreamTime(TKelScript& s, const TWordBuf&, Obj& o) {
  TSSound* c = StreamChannelsOf(o);
  const double seconds = c ? c->GetPosition(ChannelOf(o)) : 0.0;
  ReportNumber(s, static_cast<int32_t>(std::lround(std::clamp(seconds, 0.0, 2147483.0) * 1000.0)));
}

// ---- dsnd ----

void EffectLoad(TKelScript& s, const TWordBuf& w, Obj& o) {
  static const std::string kFailed = "\\l:サウンドデータのロードに失敗："_sj;
  const std::string name = ArgText(s, w, 1);
  TDSound* c = EffectChannelsOf(o);
  if (c && !c->Load(ChannelOf(o), name, kSoundGroupEffect, false)) ReportError(kFailed + name);
  s.FreezeNextTick();  // loading time must not shorten waits or jump animations
}

// Stored only: it takes effect at the channel's next start.
void EffectVolume(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  if (TDSound* c = EffectChannelsOf(o)) c->SetVolume(ChannelOf(o), volume);
}

// Every effect channel, whatever object is asked.
void EffectGroupVolumes(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t volume = ArgInt(s, w, 1);
  if (TDSound* c = EffectChannelsOf(o)) c->SetCurrentGroupVolumes(volume);
}

constexpr auto kStream = StreamChannelsOf;
constexpr auto kEffect = EffectChannelsOf;

constexpr ObjectCommand kSoundCommands[] = {
    {"i", Clear<kStream>},      {"l", StreamLoad},         {"p", Play<kStream>},
    {"s", Stop<kStream>},       {"v", StreamVolume},       {"t", StreamGroup},
    {"sk", StreamSeek},         {"sv", StreamSkipSilence}, {"eq", StreamEqualizer},
    {"sw", StreamSwap},         {"gf", FileName<kStream>}, {"gp", State<kStream>},
    {"gv", GetVolume<kStream>}, {"gt", StreamTime},
};

constexpr ObjectCommand kDirectSoundCommands[] = {
    {"i", Clear<kEffect>},     {"l", EffectLoad},      {"p", Play<kEffect>},
    {"s", Stop<kEffect>},      {"v", EffectVolume},    {"mv", EffectGroupVolumes},
    {"gf", FileName<kEffect>}, {"gp", State<kEffect>}, {"gv", GetVolume<kEffect>},
};

}  // namespace

const ObjectCommandSet kSoundCommandSet{kSoundCommands};

const ObjectCommandSet kDirectSoundCommandSet{kDirectSoundCommands};

}  // namespace kel
