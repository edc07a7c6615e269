/*
 * Runs eight decoded tracks and feeds their mix to the device's streaming buffer. Commands act on
 * a channel's record and decoder; the device calls Refill for a played half, which takes its
 * samples from player_, whose slots point at the same decoders. While the context's deferral is
 * on, Load, Play, Stop and SetVolume only note what is wanted, and ApplyDeferred carries it out
 * afterwards. Saves use the fixed records, topped up with the decoders' live values. The context
 * and the device are held by reference and must outlive the object.
 */
#include "audio/ssound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/audio_messages.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {

// Both limits are multiples of 8 themselves, so rounding down after the clamp cannot leave the
// range.
size_t StreamBufferLength(int64_t configured) {
  const int64_t n = std::clamp<int64_t>(configured, 0x4000, 0x200000);
  return static_cast<size_t>(n) & ~size_t{7};
}

TSSound::TSSound(AudioContext& context, SoundDevice& device, int64_t streamLength)
    : context_(context), device_(device), length_(StreamBufferLength(streamLength)), player_(length_) {
  SoundClock clock = [&device] { return device.NowMs(); };
  for (int i = 0; i < kChannels; ++i) {
    decoders_[i] = std::make_unique<TOggData>(length_, clock);
    player_.SetSlot(i, decoders_[i].get());
  }
  device_.CreateStream(
      length_, [this](uint8_t* dst, size_t n) { Refill(dst, n); },
      [this] {
        // Refills give silence while no track plays (Play wakes the device).
        if (!enabled_.load()) return true;
        for (const auto& d : decoders_)
          if (d->State() >= 2) return false;
        return true;
      });
  Enable(true);
}

TSSound::~TSSound() {
  // After this no refill runs, so the decoders can go.
  device_.DestroyStream();
}

void TSSound::Refill(uint8_t* dst, size_t length) {
  // MixHalf hands out one half of the player's own size, so no other length may be copied from it.
  // Silence is written out, as dst can still hold the previous half.
  if (!enabled_.load() || length != player_.HalfLength()) {
    std::memset(dst, 0, length);
    return;
  }
  std::memcpy(dst, player_.MixHalf(), length);
}

void TSSound::Enable(bool on) {
  enabled_.store(on);
  device_.AttachStream(on);
}

// The first request in a deferral copies the channel's present state; later ones change that copy.
// Comparing generations makes entries from an earlier deferral stale without clearing them. The
// index must be valid, which the callers check.
TSSound::Deferred& TSSound::Defer(int index) {
  Deferred& d = deferred_[index];
  const uint32_t gen = context_.deferral.Generation();
  if (d.generation != gen) {
    const StreamRecord& r = records_[index];
    d.generation = gen;
    d.name = r.name;
    d.state = decoders_[index]->State();
    d.group = r.group;
    d.extra = r.extra;
    d.volume = GetVolume(index);
  }
  return d;
}

bool TSSound::Load(int index, std::string_view fileName, int group, bool force, int extra) {
  if (!Valid(index)) return false;
  lastError_.clear();
  group = ClampGroup(group);
  if (context_.deferral.On()) {
    // Returning true says only that the request was noted; a missing file comes to light when
    // ApplyDeferred loads it.
    Deferred& d = Defer(index);
    d.name = RecordName(fileName);
    d.state = 1;
    d.group = group;
    d.extra = extra;
    d.volume = 255;
    return true;
  }
  const std::string resolved = context_.files.Resolve(fileName);
  GameFileRead file;
  // A repeated request for the loaded file leaves the sound running unless force is set. The
  // stored name was cut to 127 bytes, so the new one is cut too before comparing.
  if (!resolved.empty()) {
    // A name kept from a load that failed names no sound: it loads again.
    if (!force && decoders_[index]->Loaded() &&
        text::EqualsNoCase(records_[index].name, RecordName(resolved)))
      return true;
    file = context_.files.Open(resolved);
  }
  if (!file) {
    // Missing, damaged or too large: the command reports its own message.
    Clear(index);
    records_[index].name = RecordName(fileName);
    lastError_ = file.failed() ? file.error : audio_text::FileNotFound();
    return false;
  }
  std::string error;
  if (!decoders_[index]->Open(std::move(*file), &error)) {
    // A file that does not decode leaves the channel empty, never half set.
    Clear(index);
    records_[index].name = RecordName(fileName);
    lastError_ = error;
    return false;
  }
  StreamRecord& r = records_[index];
  r.name = RecordName(resolved);
  r.group = group;
  r.extra = extra;
  return true;
}

void TSSound::Play(int index, bool loop) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    Defer(index).state = loop ? 3 : 2;
    return;
  }
  TOggData& d = *decoders_[index];
  // SetGroupVolume changes only the table, so the decoder is given the current group volume here.
  d.SetGroupGain(groups_[records_[index].group]);
  d.Play(loop);
  // Woken after Play, so the quiet check already sees the decoder playing and the device does not
  // go back to rest.
  device_.Wake();
}

void TSSound::Stop(int index) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    Defer(index).state = 1;
    return;
  }
  decoders_[index]->Stop();
}

void TSSound::SetVolume(int index, int volume, int fadeMs) {
  if (!Valid(index)) return;
  if (context_.deferral.On()) {
    // The fade time is not kept; ApplyDeferred sets the volume with a fade of 0.
    Defer(index).volume = volume;
    return;
  }
  TOggData& d = *decoders_[index];
  d.SetGroupGain(groups_[records_[index].group]);
  records_[index].volume = volume;
  records_[index].fadeMs = fadeMs;
  d.FadeTo(fadeMs / 1000.0, volume / 255.0);
}

int TSSound::GetVolume(int index) const {
  if (!Valid(index)) return 255;
  return static_cast<int>(std::lround(decoders_[index]->TargetVolume() * 255.0));
}

int TSSound::GetState(int index) const { return Valid(index) ? decoders_[index]->State() : 0; }

std::string TSSound::GetFileName(int index) const {
  return Valid(index) ? records_[index].name : std::string();
}

void TSSound::Seek(int index, int ms) {
  if (!Valid(index)) return;
  records_[index].seekMs = ms;
  if (ms > 0) decoders_[index]->SeekTo(ms / 1000.0);
}

void TSSound::SkipSilence(int index, int threshold) {
  if (!Valid(index)) return;
  records_[index].threshold = threshold;
  if (threshold > 0) decoders_[index]->FindSound(threshold);
}

double TSSound::GetPosition(int index) const {
  return Valid(index) ? decoders_[index]->HeardPosition() : 0.0;
}

double TSSound::GetLength(int index) const { return Valid(index) ? decoders_[index]->TotalTime() : 0.0; }

void TSSound::SetGroup(int index, int group) {
  if (Valid(index)) records_[index].group = ClampGroup(group);
}

int TSSound::GetGroup(int index) const { return Valid(index) ? records_[index].group : 0; }

double TSSound::GetLevel(int index, int side) {
  return Valid(index) ? decoders_[index]->Level(side) : 0.0;
}

void TSSound::SetEqualizer(int index, const int* points, int count, int ms) {
  if (!Valid(index) || (count != 4 && count != 8 && count != 16)) return;
  float p[16];
  for (int i = 0; i < count; ++i) p[i] = static_cast<float>(points[i] / 255.0);
  decoders_[index]->SetCurve(p, count, ms / 1000.0);
}

void TSSound::Swap(int a, int b) {
  if (!Valid(a) || !Valid(b) || a == b) return;
  std::swap(records_[a], records_[b]);
  std::swap(decoders_[a], decoders_[b]);
  // The player's slots point at the decoders, so they change places together with them to keep
  // slot and index matched.
  player_.SwapSlots(a, b);
}

void TSSound::Clear(int index) {
  if (!Valid(index)) return;
  TOggData& d = *decoders_[index];
  d.Reset();
  d.FadeTo(0, 1.0);
  d.ResetBands();
  // The 8 unused bytes survive clearing, so that a later save writes back what was loaded.
  std::array<uint8_t, 8> unused = records_[index].unused;
  records_[index] = StreamRecord();
  records_[index].unused = unused;
  deferred_[index] = Deferred();
}

void TSSound::ClearAll() {
  for (int i = 0; i < kChannels; ++i) Clear(i);
}

void TSSound::SetGroupVolume(int group, int volume) {
  groups_.Set(group, volume);
}

void TSSound::ApplyGroupVolumes() {
  for (int i = 0; i < kChannels; ++i) decoders_[i]->SetGroupGain(groups_[records_[i].group]);
}

// Volume, state, bands and position are read from the decoder, as they can move on after the last
// command; the other fields are those last stored.
StreamRecord TSSound::Record(int index) {
  if (!Valid(index)) return StreamRecord();
  StreamRecord r = records_[index];
  TOggData& d = *decoders_[index];
  r.volume = GetVolume(index);
  r.state = static_cast<uint8_t>(d.State());
  r.bands = d.CurrentBands();
  r.position = static_cast<float>(d.Tell());
  return r;
}

TOggData* TSSound::Decoder(int index) { return Valid(index) ? decoders_[index].get() : nullptr; }

void TSSound::SaveToStream(MemoryStream& out) {
  for (int i = 0; i < kChannels; ++i) {
    StreamRecord r = Record(i);
    WriteRecord(out, r);
  }
}

namespace {

// A record from a save is outside input: a name longer than its field refuses
// it; numbers that would index tables or are not finite are clamped.
void SanitizeStreamRecord(StreamRecord& r) {
  r.volume = std::clamp(r.volume, 0, 510);
  r.group = ClampGroup(r.group);
  if (r.state > 3) r.state = 1;
  if (!std::isfinite(r.position) || r.position < 0) r.position = 0;
  r.position = std::min(r.position, 1e7f);
  // Non-finite values are tested first because std::clamp lets a NaN through.
  for (float& b : r.bands)
    if (!std::isfinite(b))
      b = 1.0f;
    else
      b = std::clamp(b, 0.0f, 4.0f);
}

}  // namespace

bool TSSound::LoadFromStream(MemoryStream& in) {
  ClearAll();
  return ReadRecords<StreamRecord>(in, kChannels, [this](int i, StreamRecord& r) {
    SanitizeStreamRecord(r);
    records_[i].unused = r.unused;
    if (r.state == 0) return;
    Load(i, r.name, r.group, true, 0);
    Seek(i, static_cast<int>(std::lround(r.position * 1000.0)));
    // Drops to 0 at once, then fades up over 2000 ms, so a restored sound comes in gradually. Play
    // comes last, once position, volume and bands are set.
    SetVolume(i, 0, 0);
    SetVolume(i, r.volume, 2000);
    for (int b = 0; b < StreamRecord::kBands; ++b) decoders_[i]->SetBand(b, 0, r.bands[b]);
    if (r.state == 2) Play(i, false);
    if (r.state == 3) Play(i, true);
  });
}

// To be called once the deferral is off: while it is on, Load, Play, Stop and SetVolume would
// merely record again.
void TSSound::ApplyDeferred() {
  const uint32_t gen = context_.deferral.Generation();
  for (int i = 0; i < kChannels; ++i) {
    // Only channels asked something while deferred change; the others
    // simply go on.
    if (gen == 0 || deferred_[i].generation != gen) continue;
    // A copy, because a failing Load calls Clear, which resets deferred_[i] while its fields are
    // still needed.
    const Deferred d = deferred_[i];
    deferred_[i].generation = 0;
    Load(i, d.name, d.group, false, d.extra);
    // Only the music group gets its play state replayed; a Play or Stop noted for another group is
    // not carried out.
    if (d.group == kSoundGroupMusic) {
      if (d.state == 1) Stop(i);
      if (d.state == 2) Play(i, false);
      if (d.state == 3) Play(i, true);
    }
    SetVolume(i, d.volume, 0);
  }
}

// For example, {10, 500, 20, 30} gives 4 bands over 500 ms. The points become 20, 30, 0, 10: a2
// and a3 come first, the absent a4 counts as 0, and a0 goes last.
std::optional<EqualizerRequest> ParseEqualizerArguments(std::span<const int> args) {
  const size_t n = args.size();
  int count = 0;
  if (n == 4 || n == 5)
    count = 4;
  else if (n == 8 || n == 9)
    count = 8;
  else if (n == 16 || n == 17)
    count = 16;
  else
    return std::nullopt;
  auto a = [&args](size_t i) { return i < args.size() ? args[i] : 0; };
  EqualizerRequest r;
  r.count = count;
  r.ms = a(1);
  for (int i = 0; i < count - 1; ++i) r.points[i] = a(2 + i);
  r.points[count - 1] = a(0);
  return r;
}

}  // namespace kel
