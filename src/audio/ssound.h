// The eight stream channels (music, voices, long effects): one decoder and one
// 1189-byte record each, mixed by a TOggPlayer into the sound device's
// streaming buffer. Main thread only; the decoders and the mixer guard what
// the mixing thread shares with it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "audio/audio_context.h"
#include "audio/ogg_data.h"
#include "audio/ogg_player.h"
#include "audio/sound_common.h"
#include "audio/sound_device.h"
#include "audio/sound_record.h"
#include "storage/memory_stream.h"

namespace kel {

// StreamLength made usable: at least 0x4000 bytes, at most 0x200000, a whole
// number of frames in each half.
size_t StreamBufferLength(int64_t configured);

class TSSound {
 public:
  static constexpr int kChannels = 8;

  TSSound(AudioContext& context, SoundDevice& device, int64_t streamLength);
  ~TSSound();
  TSSound(const TSSound&) = delete;
  TSSound& operator=(const TSSound&) = delete;

  int Count() const { return kChannels; }
  size_t BufferLength() const { return length_; }

  // False when the file does not resolve or is not a readable Ogg Vorbis
  // stream: the channel is then cleared with the requested name kept, and
  // LastError() tells why. Nothing is thrown.
  bool Load(int index, std::string_view fileName, int group, bool force, int extra);
  void Play(int index, bool loop);
  void Stop(int index);
  void SetVolume(int index, int volume, int fadeMs);
  // The fade's target × 255, rounded (255 for a bad index).
  int GetVolume(int index) const;
  int GetState(int index) const;
  std::string GetFileName(int index) const;
  void Seek(int index, int ms);
  void SkipSilence(int index, int threshold);
  // Seconds being heard, never negative; the file's length.
  double GetPosition(int index) const;
  double GetLength(int index) const;
  void SetGroup(int index, int group);
  int GetGroup(int index) const;
  double GetLevel(int index, int side);
  // Equaliser curves of 4, 8 or 16 control points given as 0–255 (255 = 1.0),
  // reached over ms milliseconds.
  void SetEqualizer(int index, const int* points, int count, int ms);
  void Swap(int a, int b);
  void Clear(int index);
  void ClearAll();
  // On: the streaming buffer plays; off: it is detached and silent.
  void Enable(bool on);
  bool Enabled() const { return enabled_.load(); }

  void SetGroupVolume(int group, int volume);
  int GroupVolume(int group) const { return groups_[group]; }
  // Copies each channel's group volume into its decoder.
  void ApplyGroupVolumes();

  void SaveToStream(MemoryStream& out);
  // False when the stream ends early or a record is damaged; damaged records
  // leave their channel empty, the others are restored.
  bool LoadFromStream(MemoryStream& in);
  void ApplyDeferred();

  const std::string& LastError() const { return lastError_; }
  // The channel's record as it would be saved now.
  StreamRecord Record(int index);
  // For tests and tools: the channel's decoder.
  TOggData* Decoder(int index);

 private:
  struct Deferred {
    uint32_t generation = 0;  // the deferral it was recorded in
    std::string name;
    int state = 0;
    int group = 0;
    int extra = 0;
    int volume = 255;
  };
  static bool Valid(int i) { return i >= 0 && i < kChannels; }
  // The deferred fields of a channel asked something during this deferral,
  // first taken from what the channel holds now.
  Deferred& Defer(int index);
  void Refill(uint8_t* dst, size_t length);

  AudioContext& context_;
  SoundDevice& device_;
  size_t length_;
  TOggPlayer player_;
  std::array<std::unique_ptr<TOggData>, kChannels> decoders_;
  std::array<StreamRecord, kChannels> records_;
  std::array<Deferred, kChannels> deferred_;
  GroupVolumeTable groups_;
  std::atomic<bool> enabled_{false};
  std::string lastError_;
};

// The "eq" command's arguments: 4 or 5 values give 4 bands, 8 or 9 give 8,
// 16 or 17 give 16 (missing values count as 0); a0 is the gain of the last
// band, a1 the time in ms, a2.. the gains of the other bands from the first.
struct EqualizerRequest {
  int count = 0;
  int ms = 0;
  std::array<int, 16> points{};
};
std::optional<EqualizerRequest> ParseEqualizerArguments(std::span<const int> args);

}  // namespace kel
