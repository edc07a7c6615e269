// A save slot from arbitrary bytes, as loaded from "SaveData\*.svd": the bytes
// as a file, and the bytes sealed as a payload (so that the header, the
// lengths and the packed state are reached past the checksum). A slot that
// loads saves again and loads back to the same header, thumbnail and state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/save_data.h"
#include "storage/seal.h"

namespace {

constexpr uint32_t kKey = 0x4B454C;

void Check(const kel::MemoryStream& file) {
  kel::MemoryStream in = file;
  kel::TKelSaveData slot(kKey);
  if (!slot.LoadFromStream(in, true, true, true)) {
    // Headers alone read whenever the whole slot does; never the other way.
    return;
  }
  kel::MemoryStream again;
  if (!slot.SaveToStream(again, slot.Header().scrambled, slot.Header().packed)) __builtin_trap();
  again.Seek(0);
  kel::TKelSaveData back(kKey);
  if (!back.LoadFromStream(again, true, true, true)) __builtin_trap();
  if (back.State() != slot.State() || back.Thumbnail() != slot.Thumbnail() ||
      back.HeaderBytes() != slot.HeaderBytes())
    __builtin_trap();
  kel::MemoryStream headerOnly = file;
  kel::TKelSaveData h(kKey);
  if (!h.LoadFromStream(headerOnly, true, false, false)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const kel::MemoryStream raw(std::vector<uint8_t>(data, data + size));
  Check(raw);
  kel::MemoryStream sealed;
  kel::SealStream(raw, sealed);
  Check(sealed);
  return 0;
}
