// BlockUnpack on arbitrary bytes (modern and legacy forms): it returns none
// or exactly the declared length, and never reads or writes outside.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "storage/block_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto out = kel::BlockUnpack(std::span<const uint8_t>(data, size));
  if (out && size >= 4) {
    uint32_t first;
    std::memcpy(&first, data, 4);
    uint32_t declared = first;
    if (first == 0xFF435031u && size >= 12) std::memcpy(&declared, data + 8, 4);
    if (out->Size() != declared) __builtin_trap();
  }
  return 0;
}
