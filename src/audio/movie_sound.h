// TMovieSound: a playing movie's sound on its way to the device. The movie
// player (main thread) pushes decoded 44100 Hz stereo frames into a ring; the
// device mixes them in as it plays (LiveSound), at the movie's volume, so the
// sound starts and stops with the pictures, and the frames played tell the
// player how far the movie has been heard.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound_device.h"

namespace kel {

// Hundredths of a decibel of a movie volume 0–255: (v − 255) × 16, so 255 is
// 0 dB, 128 is −20.32 dB and 0 is −40.8 dB.
int MovieVolumeToHundredthsDb(int volume);

class TMovieSound final : public LiveSound {
 public:
  static constexpr size_t kCapacityFrames = 44100 * 2;

  // Mixed by device from construction to destruction.
  explicit TMovieSound(SoundDevice& device);
  ~TMovieSound() override;
  TMovieSound(const TMovieSound&) = delete;
  TMovieSound& operator=(const TMovieSound&) = delete;

  // Main thread. Frames that fit, and frames waiting to be played.
  size_t Space() const;
  size_t Queued() const;
  // Appends up to frames frames; the number taken.
  size_t Push(const int16_t* samples, size_t frames);
  // Silence from now on: what waits is dropped and the count starts at 0.
  void Clear();
  // Paused: nothing is mixed and the count stands.
  void SetPaused(bool paused);
  void SetVolume(int volume);
  int Volume() const { return volume_.load(); }

  // Frames played since Clear, and how far that has been heard at the
  // output's time nowMs, in microseconds (on a device that renders blocks on
  // its own thread, the last block is heard as it goes by).
  uint64_t PlayedFrames() const { return read_.load(); }
  int64_t HeardUs(uint64_t nowMs) const;

  void MixLive(int32_t* acc, size_t frames, uint64_t nowMs) override;
  // Paused, or nothing waits to be played.
  bool Idle() const override;

 private:
  SoundDevice& device_;
  std::vector<int16_t> ring_;
  std::atomic<uint64_t> written_{0};  // frames pushed since Clear
  std::atomic<uint64_t> read_{0};     // frames mixed since Clear
  std::atomic<int32_t> gain_{65536};  // Q16
  std::atomic<int> volume_{255};
  std::atomic<bool> paused_{false};
  std::atomic<uint64_t> lastMixMs_{0};
  std::atomic<uint64_t> lastChunk_{0};
};

}  // namespace kel
