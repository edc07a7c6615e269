// The headless sound device: no hardware. The caller advances a virtual clock
// by each tick's milliseconds and the device renders exactly the frames that
// belong to that time, on the caller's thread. What was rendered can be kept
// and written as a WAV file (`kel run --headless --dump-audio FILE.wav`).
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_out.h"
#include "platform/file_system.h"

namespace kel::platform {

class HeadlessAudioOut final : public AudioOut {
 public:
  HeadlessAudioOut() = default;
  ~HeadlessAudioOut() override { Close(); }

  bool Open(AudioRenderer* renderer, std::string* error) override;
  void Close() override;
  uint64_t NowMs() const override { return nowMs_.load(); }
  bool RendersOnOwnThread() const override { return false; }
  std::string DriverName() const override { return "headless"; }

  // Keep every rendered frame (off by default, so long runs cost no memory).
  void SetCapture(bool on) { capture_ = on; }

  // Moves the virtual clock on by ms and renders the frames of that time, one
  // millisecond at a time, so NowMs() seen inside Render is exact to the
  // millisecond. Frames of a millisecond: floor((m+1)·44100/1000) −
  // floor(m·44100/1000). Without a renderer the time passes in silence.
  void Advance(uint32_t ms);

  // Frames rendered since creation.
  uint64_t FramesRendered() const { return frames_; }
  // The captured interleaved samples.
  std::span<const int16_t> Captured() const { return captured_; }

  // Writes the captured samples as a 44100 Hz 16-bit stereo PCM WAV file
  // (replaced atomically). False with a reason in error on failure.
  bool WriteWav(FileSystem& fs, const std::filesystem::path& file, std::string* error) const;

 private:
  AudioRenderer* renderer_ = nullptr;
  std::atomic<uint64_t> nowMs_{0};
  uint64_t frames_ = 0;
  bool capture_ = false;
  std::vector<int16_t> captured_;
  std::vector<int16_t> scratch_;
};

// The bytes of a canonical PCM WAV file ("RIFF", "fmt ", "data") holding the
// interleaved 16-bit samples at the given rate and channel count.
std::vector<uint8_t> MakeWavFile(std::span<const int16_t> samples, int rate, int channels);

}  // namespace kel::platform
