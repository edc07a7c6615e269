// The abmp10 reader on arbitrary bytes: it fails or gives a model that the
// writer writes and the reader reads back unchanged.
#include <cstddef>
#include <cstdint>

#include "graphics/anim_file.h"

namespace {

bool SameEntries(const std::vector<kel::anim::AnimEntry>& a, const std::vector<kel::anim::AnimEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].kind != b[i].kind ||
        !std::equal(a[i].bytes.begin(), a[i].bytes.end(), b[i].bytes.begin(), b[i].bytes.end()))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kel::anim;
  AnimReadResult r = ReadAbmp10({data, size});
  if (!r.ok()) return 0;
  AnimWriteResult w = WriteAbmp10(r.file);
  if (!w.ok()) __builtin_trap();
  AnimReadResult back = ReadAbmp10(w.bytes);
  if (!back.ok() || back.file.name != r.file.name || back.file.width != r.file.width ||
      back.file.height != r.file.height || back.file.motions != r.file.motions ||
      !SameEntries(back.file.images, r.file.images) || !SameEntries(back.file.sounds, r.file.sounds))
    __builtin_trap();
  return 0;
}
