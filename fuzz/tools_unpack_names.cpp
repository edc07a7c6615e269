// Fuzz target: how kel unpack maps a pack's member names (any bytes, as a
// hand-made or damaged pack holds them) to files. Every member it does not
// refuse lands on a relative path below the folder, without an empty, "."
// or ".." part or a NUL byte, and no two members land on the same path. The
// input is the names, each preceded by its length byte.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/member_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  for (size_t i = 0; i < size && names.size() < 64;) {
    const size_t n = std::min<size_t>(data[i], size - i - 1);
    names.emplace_back(reinterpret_cast<const char*>(data) + i + 1, n);
    i += 1 + n;
  }
  const std::vector<kel::tools::UnpackTarget> targets = kel::tools::UnpackTargets(names);
  if (targets.size() != names.size()) __builtin_trap();
  std::set<std::filesystem::path> taken;
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto& t = targets[i];
    if (t.Refused()) {
      if (!t.path.empty() && (t.sameAs >= i || targets[t.sameAs].path != t.path)) __builtin_trap();
      continue;
    }
    if (t.path.is_absolute() || t.path.has_root_path()) __builtin_trap();
    if (t.path.native().find('\0') != std::string::npos) __builtin_trap();
    for (const auto& part : t.path)
      if (part.empty() || part == "." || part == "..") __builtin_trap();
    if (!taken.insert(t.path).second) __builtin_trap();
  }
  return 0;
}
