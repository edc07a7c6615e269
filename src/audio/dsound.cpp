/*
 * Runs the effect channels, each pairing an EffectRecord with a wave attached to the device at the
 * same index; loading, clearing and swapping change both together. While the context's deferral is
 * on, Load, Play, Stop and SetVolume only note their request in the channel's Deferred entry, and
 * ApplyDeferred later replays it through the same methods. Load and LoadPcm meet in Attach.
 * Volumes reach the device only in Play, so changing one leaves a sounding channel as it is.
 * Saving writes a record for every channel in index order, and loading relies on that order.
 */
#include "audio/dsound.h"

#include <algorithm>
#include <cstring>

#include "audio/wave_data.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {

// The cap keeps every valid index inside channels_. A device with a single channel gives a count
// of 0, and Valid then rejects every index.
TDSound::TDSound(AudioContext& context, SoundDevice& device)
    : context_(context), device_(device), count_(std::min(device.ChannelCount() - 1, SoundDevice::kStaticChannels)) {}

TDSound::~TDSound() { ClearAll(); }

TDSound::Deferred& TDSound::Defer(int index) {
  Channel& c = channels_[index];
  const uint32_t gen = context_.deferral.Generation();
  // The first deferred call of a generation copies the channel's present state, so a later replay
  // finds sensible values in the fields no call has set. Further calls in that generation
  // overwrite only their own field.
  if (c.deferred.generation != gen) {
    c.deferred.generation = gen;
    c.deferred.name = c.record.name;
    c.deferred.state = GetState(index);
    c.deferred.group = c.record.group;
    c.deferred.volume = c.record.volume;
  }
  return c.deferred;
}

bool TDSound::Load(int index, std::string_view fileName, int group, bool force) {
  if (!Valid(index)) return false;
  lastError_.clear();
  group = ClampGroup(group);
  const std::string resolved = context_.files.Resolve(fileName);
  if (context_.deferral.On()) {
    Deferred& d = Defer(index);
    // The name is kept as given and resolved again at replay; true here means only that the
    // request was stored.
    d.name = RecordName(fileName);
    d.state = 1;
    d.group = group;
    return true;
  }
  // Tested before the record is touched, so an unknown name leaves the old sound in place.
  if (resolved.empty()) return false;
  EffectRecord& r = channels_[index].record;
  r.group = group;
  r.reserved = 0;
  // The same file is already loaded: the wave, and any playback of it, goes on and only the group
  // changes.
  if (!force && text::EqualsNoCase(r.name, RecordName(resolved))) return true;
  Clear(index);
  // Clear has reset the record, so the group is stored again; it then holds even if opening or
  // decoding fails below.
  channels_[index].record.group = group;
  GameFileRead file = context_.files.Open(resolved);
  if (!file) {
    // Damaged or too large: the command reports its own message.
    lastError_ = file.error;
    return false;
  }
  std::optional<MemoryStream> pcm = DecodeOggToPcm(*file, &lastError_);
  if (!pcm) return false;
  return Attach(index, *pcm, resolved, group, false);
}

bool TDSound::LoadPcm(int index, const MemoryStream& pcm, std::string_view name, int group,
                      bool force) {
  if (!Valid(index)) return false;
  lastError_.clear();
  group = ClampGroup(group);
  EffectRecord& r = channels_[index].record;
  r.group = group;
  r.reserved = 0;
  if (!force && text::EqualsNoCase(r.name, RecordName(name))) return true;
  Clear(index);
  return Attach(index, pcm, name, group, true);
}

bool TDSound::Attach(int index, const MemoryStream& pcm, std::string_view resolved, int group,
                     bool transient) {
  Channel& c = channels_[index];
  // A stereo frame is 4 bytes, or two samples, and an incomplete last frame is dropped: 10 bytes
  // give 10 / 4 * 2 = 4 samples.
  auto wave = std::make_shared<PcmData>(pcm.Size() / 4 * 2);
  if (!wave->empty()) std::memcpy(wave->data(), pcm.Data(), wave->size() * 2);
  device_.Attach(index, std::move(wave));
  c.record.group = group;
  c.record.name = RecordName(resolved);
  c.record.transient = transient ? 1 : 0;
  // The restart guard belongs to the previous wave; a new one may start at once.
  c.lastStartMs.reset();
  return true;
}

void TDSound::Play(int index, bool loop) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    Defer(index).state = loop ? 3 : 2;
    return;
  }
  if (!device_.HasWave(index)) return;
  Channel& c = channels_[index];
  const uint64_t now = device_.NowMs();
  // After a start at 1000 ms, a call at 1024 ms is ignored and one at 1025 ms restarts the sound.
  if (c.lastStartMs && now - *c.lastStartMs < kRestartGuardMs) return;
  c.groupVolume = groups_[c.record.group];
  device_.StopChannel(index);
  // SetVolume stores any number, so the clamp happens here. Volume 200 in a group at 128 gives 200
  // * 128 / 255 = 100.
  const int v = std::clamp(c.record.volume, 0, 255) * c.groupVolume / 255;
  device_.SetChannelVolume(index, VolumeToHundredthsDb(v));
  device_.SetChannelPan(index, 0);
  device_.PlayChannel(index, loop);
  c.lastStartMs = now;
}

void TDSound::Stop(int index) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    Defer(index).state = 1;
    return;
  }
  device_.StopChannel(index);
}

void TDSound::SetVolume(int index, int volume) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    Defer(index).volume = volume;
    return;
  }
  channels_[index].record.volume = volume;
}

int TDSound::GetVolume(int index) const {
  return Valid(index) ? channels_[index].record.volume : 255;
}

// 0 is no wave, 1 stopped, 2 playing once, 3 looping. Looping is tested first, so a channel with
// both status bits set reports 3.
int TDSound::GetState(int index) const {
  if (!Valid(index) || !device_.HasWave(index)) return 0;
  const uint32_t s = device_.ChannelStatus(index);
  if (s & SoundDevice::kStatusLooping) return 3;
  if (s & SoundDevice::kStatusPlaying) return 2;
  return 1;
}

std::string TDSound::GetFileName(int index) const {
  return Valid(index) ? channels_[index].record.name : std::string();
}

void TDSound::Clear(int index) {
  if (!Valid(index)) return;
  device_.Attach(index, nullptr);
  Channel& c = channels_[index];
  c.record = EffectRecord();
  // This also drops a request still waiting for ApplyDeferred, as generation 0 marks an entry with
  // none.
  c.deferred = Deferred();
}

void TDSound::ClearAll() {
  for (int i = 0; i < count_; ++i) Clear(i);
}

void TDSound::Swap(int a, int b) {
  if (!Valid(a) || !Valid(b) || a == b) return;
  device_.SwapChannels(a, b);
  std::swap(channels_[a].record, channels_[b].record);
  std::swap(channels_[a].groupVolume, channels_[b].groupVolume);
}

void TDSound::SetGroupVolume(int group, int volume) {
  groups_.Set(group, volume);
}

void TDSound::ApplyGroupVolumes() {
  for (int i = 0; i < count_; ++i) channels_[i].groupVolume = groups_[channels_[i].record.group];
}

void TDSound::SetCurrentGroupVolumes(int volume) {
  for (int i = 0; i < count_; ++i) channels_[i].groupVolume = volume;
}

int TDSound::CurrentGroupVolume(int index) const {
  return Valid(index) ? channels_[index].groupVolume : 0;
}

EffectRecord TDSound::Record(int index) const {
  if (!Valid(index)) return EffectRecord();
  EffectRecord r = channels_[index].record;
  // The stored state is not kept up to date; the device is asked at the moment of the copy.
  r.state = static_cast<uint8_t>(GetState(index));
  r.reserved = 0;
  return r;
}

void TDSound::SaveToStream(MemoryStream& out) {
  for (int i = 0; i < count_; ++i) {
    // Animation sounds are not saved, and stop when a save is made.
    if (channels_[i].record.transient) Clear(i);
    EffectRecord r = Record(i);
    WriteRecord(out, r);
  }
}

bool TDSound::LoadFromStream(MemoryStream& in) {
  ClearAll();
  return ReadRecords<EffectRecord>(in, count_, [this](int i, EffectRecord& r) {
    // Outside input: numbers that index tables or set volumes are clamped.
    r.group = ClampGroup(r.group);
    r.volume = std::clamp(r.volume, 0, 255);
    r.reserved = 0;
    // The channel stays empty, as ClearAll left it.
    if (r.transient) return;
    channels_[i].record = r;
    channels_[i].record.state = 0;
    if (!r.name.empty()) Load(i, r.name, r.group, true);
    // The forced Load clears the record on its way, which puts the volume back to its default, so
    // it is set again from r, before Play reads it.
    SetVolume(i, r.volume);
    if (r.state == 2) Play(i, false);
    if (r.state == 3) Play(i, true);
  });
}

// Must run with deferral off but its generation unchanged: with deferral on, the calls below would
// only be stored again.
void TDSound::ApplyDeferred() {
  const uint32_t gen = context_.deferral.Generation();
  for (int i = 0; i < count_; ++i) {
    Channel& c = channels_[i];
    if (gen == 0 || c.deferred.generation != gen) continue;
    // A copy is needed because Load calls Clear, which wipes c.deferred while its values are still
    // in use.
    const Deferred d = c.deferred;
    c.deferred.generation = 0;
    Load(i, d.name, d.group, true);
    SetVolume(i, d.volume);
    // Only music has its playing state replayed; channels of other groups get their sound and
    // volume but are not started.
    if (d.group == kSoundGroupMusic) {
      if (d.state == 1) Stop(i);
      if (d.state == 2) Play(i, false);
      if (d.state == 3) Play(i, true);
    }
  }
}

}  // namespace kel
