/*
 * Produces sound without a device: Open takes a renderer, and Advance walks a virtual clock,
 * asking that renderer for the samples of each millisecond. With capture on, the samples pile up
 * in memory, and WriteWav turns them into a WAV file in one go. Only the clock is atomic, so
 * Advance, Close and WriteWav need one thread or outside ordering.
 */
#include "platform/headless/headless_audio.h"

#include <cstring>

#include "platform/false_warnings.h"
#include "platform/file_system.h"

namespace kel::platform {

bool HeadlessAudioOut::Open(AudioRenderer* renderer, std::string* error) {
  if (!renderer) {
    if (error) *error = "no renderer";
    return false;
  }
  renderer_ = renderer;
  return true;
}

void HeadlessAudioOut::Close() { renderer_ = nullptr; }

void HeadlessAudioOut::Advance(uint32_t ms) {
  for (uint32_t i = 0; i < ms; ++i) {
    uint64_t m = nowMs_.load();
    // 44100 frames do not divide evenly into 1000 ms, so rounded-down running totals are
    // subtracted: m = 0 gives 44 - 0 = 44 frames, m = 9 gives 441 - 396 = 45, and a full second
    // adds up to 44100.
    size_t frames = static_cast<size_t>((m + 1) * kAudioRate / 1000 - m * kAudioRate / 1000);
    scratch_.assign(frames * kAudioChannels, 0);
    if (renderer_) renderer_->Render(scratch_.data(), frames);
    if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
    frames_ += frames;
    nowMs_.store(m + 1);
  }
}

std::vector<uint8_t> MakeWavFile(std::span<const int16_t> samples, int rate, int channels) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    KEL_GCC12_FALSE_WARNING_BEGIN("-Wstringop-overflow")  // the room was reserved above
    out.insert(out.end(), b, b + n);
    KEL_GCC12_FALSE_WARNING_END
  };
  auto u32 = [&put](uint32_t v) { put(&v, 4); };
  auto u16 = [&put](uint16_t v) { put(&v, 2); };
  put("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 of header minus 8 is 36.
  u32(36 + dataBytes);
  put("WAVE", 4);
  put("fmt ", 4);
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  put("data", 4);
  u32(dataBytes);
  put(samples.data(), dataBytes);  // little-endian host
  return out;
}

bool HeadlessAudioOut::WriteWav(FileSystem& fs, const std::filesystem::path& file,
                                std::string* error) const {
  std::vector<uint8_t> bytes = MakeWavFile(captured_, kAudioRate, kAudioChannels);
  if (!fs.WriteFileAtomic(file, bytes)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace kel::platform
