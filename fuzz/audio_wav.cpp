// The strict WAV reader, on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/wave_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::MemoryStream in(std::vector<uint8_t>(data, data + size));
  auto pcm = kel::ReadRiffWave(in);
  if (pcm && pcm->Size() > size) __builtin_trap();  // the data never outgrows the file
  return 0;
}
