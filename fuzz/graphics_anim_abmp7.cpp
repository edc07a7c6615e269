// The older ABMP7 reader on arbitrary bytes: it fails, or its converted
// model is written as abmp10 (when the counts fit) and read back unchanged.
#include <cstddef>
#include <cstdint>

#include "graphics/anim_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kel::anim;
  AnimReadResult r = ReadAbmp7({data, size});
  if (!r.ok()) return 0;
  for (const AnimMotion& m : r.file.motions) {
    if (m.layers.size() > kMaxCount) return 0;  // more than abmp10 can hold
    for (const AnimLayer& l : m.layers)
      if (l.keys.size() != 32) __builtin_trap();
  }
  AnimWriteResult w = WriteAbmp10(r.file);
  if (!w.ok()) __builtin_trap();
  AnimReadResult back = ReadAbmp10(w.bytes);
  if (!back.ok() || back.file.motions != r.file.motions ||
      back.file.images.size() != r.file.images.size() ||
      back.file.sounds.size() != r.file.sounds.size())
    __builtin_trap();
  return 0;
}
