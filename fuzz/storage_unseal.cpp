// UnsealStream on arbitrary bytes at every start position of the first few.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/seal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::MemoryStream s(std::vector<uint8_t>(data, data + size));
  for (size_t start = 0; start < 4 && start <= size; ++start) {
    s.Seek(start);
    auto payload = kel::UnsealStream(s);
    if (payload && payload->Size() + 12 > size - start) __builtin_trap();
  }
  return 0;
}
