// A hash-table image from arbitrary bytes, as loaded from a ".hash" file or
// a label log of the system data file; a loaded table answers lookups.
#include <cstddef>
#include <cstdint>

#include "storage/hash_table.h"
#include "storage/storage_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t buckets : {512, 256}) {
    kel::THashTable t(buckets);
    kel::MemoryStream s(std::vector<uint8_t>(data, data + size));
    try {
      t.LoadFromStream(&s);
      t.ForEach([&](const std::string& name, int64_t) {
        uint32_t v;
        t.Get(name, &v, 4);
      });
      uint32_t v = 1;
      t.Add("probe", &v, 4);
      kel::MemoryStream image;
      t.SaveToStream(&image);
    } catch (const kel::StorageError&) {
    }
  }
  return 0;
}
