/*
 * Carries movie sound from the player to the device's mixer through a two-second ring, using two
 * growing frame counters instead of a lock. Push writes samples and then advances written_;
 * MixLive reads them and then advances read_. This holds for one pushing and one mixing thread,
 * and only Clear, with the mixer detached, resets both counters. HeardUs turns the frames mixed
 * into a playback time.
 */
#include "audio/movie_sound.h"

#include <algorithm>
#include <cmath>

namespace kel {

int MovieVolumeToHundredthsDb(int volume) { return (std::clamp(volume, 0, 255) - 255) * 16; }

TMovieSound::TMovieSound(SoundDevice& device)
    : device_(device), ring_(kCapacityFrames * 2, 0) {
  device_.SetLiveSound(this);
}

TMovieSound::~TMovieSound() { device_.SetLiveSound(nullptr); }

size_t TMovieSound::Queued() const {
  return static_cast<size_t>(written_.load(std::memory_order_acquire) -
                             read_.load(std::memory_order_acquire));
}

size_t TMovieSound::Space() const { return kCapacityFrames - Queued(); }

size_t TMovieSound::Push(const int16_t* samples, size_t frames) {
  const uint64_t w = written_.load(std::memory_order_relaxed);
  // The mixer can only free more room meanwhile, so n still fits when the samples are written.
  const size_t n = std::min(frames, Space());
  for (size_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>((w + i) % kCapacityFrames) * 2;
    ring_[at] = samples[i * 2];
    ring_[at + 1] = samples[i * 2 + 1];
  }
  // Released after the samples are in place, so a mixer that sees the new count also sees them.
  written_.store(w + n, std::memory_order_release);
  if (n > 0) device_.Wake();
  return n;
}

void TMovieSound::SetPaused(bool paused) {
  paused_.store(paused);
  if (!paused) device_.Wake();
}

bool TMovieSound::Idle() const { return paused_.load() || Queued() == 0; }

// The volume and its gain are kept.
void TMovieSound::Clear() {
  // Not mixed while the counters start again.
  device_.SetLiveSound(nullptr);
  written_.store(0);
  read_.store(0);
  lastChunk_.store(0);
  paused_.store(false);
  device_.SetLiveSound(this);
}

void TMovieSound::SetVolume(int volume) {
  volume = std::clamp(volume, 0, 255);
  volume_.store(volume);
  // Volume 255 gives 65536, a factor of 1; volume 0 gives about 598, very quiet but not silent.
  gain_.store(static_cast<int32_t>(
      std::lround(65536.0 * std::pow(10.0, MovieVolumeToHundredthsDb(volume) / 2000.0))));
}

int64_t TMovieSound::HeardUs(uint64_t nowMs) const {
  const uint64_t read = read_.load(std::memory_order_acquire);
  // Rendered as time moves: what was mixed has been heard.
  if (!device_.Threaded()) return static_cast<int64_t>(read * 1000000 / 44100);
  // Limited to read, so the subtraction below cannot go under zero.
  const uint64_t chunk = std::min(lastChunk_.load(), read);
  const uint64_t since = nowMs > lastMixMs_.load() ? nowMs - lastMixMs_.load() : 0;
  // With 1000 frames mixed, the last 441 of them 5 ms ago, 559 + 220 = 779 frames have been heard,
  // or 17664 microseconds.
  const uint64_t heard = read - chunk + std::min<uint64_t>(since * 44100 / 1000, chunk);
  return static_cast<int64_t>(heard * 1000000 / 44100);
}

void TMovieSound::MixLive(int32_t* acc, size_t frames, uint64_t nowMs) {
  if (paused_.load(std::memory_order_relaxed)) return;
  const uint64_t r = read_.load(std::memory_order_relaxed);
  const uint64_t w = written_.load(std::memory_order_acquire);
  const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, w - r));
  if (n == 0) return;  // nothing waits: the count stands, so the pictures wait too
  const int32_t gain = gain_.load(std::memory_order_relaxed);
  for (size_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>((r + i) % kCapacityFrames) * 2;
    // Added to what acc already holds, so other sounds in the mix remain.
    acc[i * 2] += static_cast<int32_t>((int64_t{ring_[at]} * gain) >> 16);
    acc[i * 2 + 1] += static_cast<int32_t>((int64_t{ring_[at + 1]} * gain) >> 16);
  }
  // Both are stored before read_ is released, so HeardUs does not see a new count with the block
  // data from before it.
  lastMixMs_.store(nowMs);
  lastChunk_.store(n);
  read_.store(r + n, std::memory_order_release);
}

}  // namespace kel
