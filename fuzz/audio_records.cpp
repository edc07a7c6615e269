// The sound channels' save records (15 of 142 bytes, then 8 of 1189 bytes)
// restored from any bytes, then played a little and saved again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/sound.h"
#include "platform/disk_file_system.h"
#include "platform/headless/headless_audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kel::platform::HeadlessAudioOut out;
  static kel::SoundDevice device(out);
  static bool started = device.Start(nullptr);
  // Nothing is mounted and there is no engine folder: no saved name resolves.
  static kel::platform::DiskFileSystem disk;
  static kel::StorageContext storage(disk);
  static kel::AudioContext context(storage);
  static kel::TSound sound(context, device, 0x4000);
  if (!started) return 0;
  kel::MemoryStream in(std::vector<uint8_t>(data, data + size));
  sound.LoadFromStream(in);
  out.Advance(30);
  kel::MemoryStream saved;
  sound.SaveToStream(saved);
  if (saved.Size() != kel::TSound::SavedSize()) __builtin_trap();
  return 0;
}
