// The animation description on arbitrary text (every file it names reads as
// the same few bytes): it fails with a reason, or builds a file whose dump
// builds back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "graphics/anim_file.h"
#include "tools/anim_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kel::anim;
  const auto read = [](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name.empty() || name.size() > 64) return std::nullopt;
    return std::vector<uint8_t>(name.begin(), name.end());
  };
  DescriptionResult d =
      ParseDescription(std::string_view(reinterpret_cast<const char*>(data), size), read);
  if (!d.ok()) {
    if (d.error.empty()) __builtin_trap();
    return 0;
  }
  AnimWriteResult w = WriteAbmp10(d.file);
  if (!w.ok()) return 0;  // counts beyond the format are refused by the writer
  AnimReadResult r = ReadAbmp10(w.bytes);
  if (!r.ok()) __builtin_trap();
  // Dumped with its entries named by index, served back from memory.
  std::vector<std::string> images, sounds;
  std::map<std::string, std::vector<uint8_t>> files;
  for (size_t i = 0; i < r.file.images.size(); ++i) {
    images.push_back(EntryFileName("f", false, i, r.file.images[i].kind));
    files[images.back()].assign(r.file.images[i].bytes.begin(), r.file.images[i].bytes.end());
  }
  for (size_t i = 0; i < r.file.sounds.size(); ++i) {
    sounds.push_back(EntryFileName("f", true, i, r.file.sounds[i].kind));
    files[sounds.back()].assign(r.file.sounds[i].bytes.begin(), r.file.sounds[i].bytes.end());
  }
  const std::string text = FormatDescription(r.file, images, sounds);
  DescriptionResult again = ParseDescription(text, [&](const std::string& n) -> std::optional<std::vector<uint8_t>> {
    auto it = files.find(n);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
  if (!again.ok()) __builtin_trap();
  AnimWriteResult w2 = WriteAbmp10(again.file);
  if (!w2.ok() || w2.bytes != w.bytes) __builtin_trap();
  return 0;
}
