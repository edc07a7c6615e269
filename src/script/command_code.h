// Command names packed into 32-bit codes: every command set compares these,
// never strings.
#pragma once
#include <cstdint>
#include <string_view>

#include "text/cp932.h"

namespace kel {

// Backslashes and bytes of value 32 or less are dropped wherever they stand,
// ASCII letters lower-cased, and at most four bytes packed with the first
// byte lowest; a longer name gives -1, an empty one 0. A double-byte
// character is kept whole (its second byte is never taken for a backslash).
constexpr int32_t CommandCode(std::string_view name) {
  uint32_t code = 0;
  int n = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<unsigned char>(name[i]);
    const bool pair = text::IsLeadByte(b) && i + 1 < name.size();
    if (!pair && (b == '\\' || b <= 32)) continue;
    int take = pair ? 2 : 1;
    for (int k = 0; k < take; ++k) {
      auto c = static_cast<unsigned char>(name[i + static_cast<size_t>(k)]);
      if (!pair && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
      if (n == 4) return -1;
      code |= static_cast<uint32_t>(c) << (8 * n);
      ++n;
    }
    if (pair) ++i;
  }
  return static_cast<int32_t>(code);
}

// The code of a command name written in the source: "jmp"_cmd.
consteval int32_t operator""_cmd(const char* s, size_t n) {
  return CommandCode(std::string_view(s, n));
}

}  // namespace kel
