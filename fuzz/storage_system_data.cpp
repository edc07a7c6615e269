// The system data file "SystemData.dat" from arbitrary bytes, as a file and
// sealed as a payload. A file that decodes encodes and decodes back to the
// same blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/seal.h"
#include "storage/system_data_file.h"

namespace {

constexpr uint32_t kKey = 0x4B454C;

void Check(const std::vector<uint8_t>& file) {
  kel::SystemDataImage image;
  if (!kel::DecodeSystemData(file, kKey, image)) return;
  kel::SystemDataImage back;
  if (!kel::DecodeSystemData(kel::EncodeSystemData(image, kKey), kKey, back)) __builtin_trap();
  if (back.variables != image.variables || back.viewLog != image.viewLog ||
      back.readLog != image.readLog)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> raw(data, data + size);
  Check(raw);
  kel::MemoryStream sealed;
  kel::SealStream(kel::MemoryStream(raw), sealed);
  Check(sealed.Buffer());
  return 0;
}
