// One stream decoder: an Ogg Vorbis file held in memory and decoded a buffer
// at a time into 44100 Hz stereo 16-bit PCM, with the loop points of its
// comments, a fade, the channel's gain and the equaliser.
//
// Fill runs on the mixing thread, everything else on the main thread. Every
// field is guarded by the decoder's lock (the decoder library's file state,
// the flags, the fade, the loop points, the band table and the buffer), so a
// change made while a half is mixed takes effect in that half or the next.
#pragma once
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audio/equalizer.h"
#include "audio/loop_points.h"
#include "storage/memory_stream.h"

namespace kel {

// Milliseconds of the sound device's clock.
using SoundClock = std::function<uint64_t()>;

inline constexpr int kBytesPerSecond = 176400;
// Fixed-point volume: 1.0 = 44100 × 64 × 256.
inline constexpr int64_t kVolumeUnity = 722534400;

// The stream gain: k = ⌊⌊255 × group / 256⌋ × ⌊volume / 2822400⌋ / 256⌋ (256
// is unity; full volume with a full group gives 254, a kept quirk of the
// formula), and a sample scaled by it, rounded toward zero and limited to
// −32766..32766 when k ≥ 256.
int64_t StreamGainFactor(int groupGain, int64_t volume);
int16_t ApplyStreamGain(int64_t k, int16_t sample);

class TOggData {
 public:
  // bufferLength: L, the length of the decoder's own buffer (two halves).
  // clock may be empty (whole-file decoding needs none).
  TOggData(size_t bufferLength, SoundClock clock);
  ~TOggData();
  TOggData(const TOggData&) = delete;
  TOggData& operator=(const TOggData&) = delete;

  // Takes the file's bytes. False, with the decoder empty and error set to
  // "ファイルの読み込みに失敗" (CP932), when they are not a readable Ogg
  // Vorbis stream.
  bool Open(MemoryStream bytes, std::string* error);
  void Reset();
  void Play(bool loop);
  void Stop();
  // target 0.0–2.0 (1.0 = as decoded); under 0.01 s the volume jumps.
  void FadeTo(double seconds, double target);
  void SeekTo(double seconds);
  // Decodes `length` bytes (rounded down to whole frames) into buffer; returns
  // the bytes that came from the file (the rest is silence). Mixing thread.
  size_t Fill(uint8_t* buffer, size_t length);
  // Fills the next half of the decoder's own buffer (L/2 bytes) and, when
  // any of it came from the file, adds its samples to mix (L/4 values).
  size_t FillHalf(int32_t* mix);
  double Tell();
  double HeardPosition();
  void FindSound(int threshold);
  int State();
  double Level(int side);

  void SetGroupGain(int gain);
  int GroupGain() { return Get(groupGain_); }
  // The fade's target as a volume 0.0–2.0, and the current volume.
  double TargetVolume();
  double CurrentVolume();

  // Equaliser operations (locked).
  void SetBand(int band, double seconds, float gain);
  void SetCurve(const float* points, int count, double seconds);
  void ResetBands();
  bool EqualizerActive();
  std::array<float, TEqualizer::kBands> CurrentBands();

  // File facts (valid while loaded).
  bool Loaded() { return Get(loaded_); }
  bool Seekable();
  double TotalTime() { return Get(totalTime_); }
  int Channels() { return Get(channels_); }
  int Rate() { return Get(rate_); }
  uint64_t DecodedLength() { return Get(decodedLength_); }
  std::string Vendor() { return Get(vendor_); }
  std::vector<std::string> Comments() { return Get(comments_); }
  std::array<LoopPoint, kLoopPointCount> LoopPoints() { return Get(loops_); }
  // Playing errors seen since creation (a failing channel is stopped).
  int DecodeErrors() { return Get(decodeErrors_); }

 private:
  enum class DecodeEnd { kFull, kWrapped, kEnd, kError };
  // A copy of a field taken under the lock.
  template <typename T>
  T Get(const T& field) {
    std::lock_guard lock(mu_);
    return field;
  }
  size_t FillLocked(uint8_t* buffer, size_t length);
  void StopLocked();
  void ResetLocked();
  bool SeekLocked(double seconds);
  int StateLocked() const;
  // One decoder read converted to 44100 Hz stereo: bytes written (0 at the
  // end of the stream, negative on error).
  long ReadConverted(uint8_t* dst, size_t length);
  // Decodes exactly length bytes unless the stream ends or fails; playback
  // wraps round when looping (and returns there, kWrapped, with stopAtWrap),
  // else stops and rewinds. `done` gets the bytes written; the rest of the
  // request is zeroed.
  DecodeEnd Decode(uint8_t* dst, size_t length, bool playback, size_t* done,
                   bool stopAtWrap = false);
  // The loop point that playback reaches first within the next `length`
  // bytes and whose limit allows it (-1: none); the counters of the points
  // already passed go back to 0.
  int DueLoopPoint(size_t length);
  void ApplyGain(int16_t* frames, size_t count);
  uint64_t Now() const { return clock_ ? clock_() : 0; }

  std::mutex mu_;
  SoundClock clock_;
  MemoryStream source_;
  OggVorbis_File file_{};
  bool open_ = false;
  bool broken_ = false;  // the decoder library failed: not used again

  bool loaded_ = false;
  bool playing_ = false;
  bool looping_ = false;
  int capturedState_ = 0;
  std::string vendor_;
  std::vector<std::string> comments_;
  int channels_ = 0;
  int rate_ = 0;
  double totalTime_ = 0;
  uint64_t decodedLength_ = 0;
  std::array<LoopPoint, kLoopPointCount> loops_{};

  int64_t volume_ = kVolumeUnity;
  int64_t targetVolume_ = kVolumeUnity;
  int64_t step_ = 0;
  int groupGain_ = 255;

  std::vector<uint8_t> buffer_;
  int lastHalf_ = 1;
  uint64_t lastFillMs_ = 0;

  TEqualizer eq_;
  std::vector<uint8_t> scratch_;
  std::vector<uint8_t> pending_;  // converted bytes not yet handed out
  size_t pendingPos_ = 0;
  int decodeErrors_ = 0;
};

}  // namespace kel
