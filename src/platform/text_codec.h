// The one converter between the engine's CP932 text and Unicode (glibc iconv
// "CP932"; "SHIFT_JIS" maps 0x5C and 0x7E differently and is never used).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel::platform {

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD; returns false
// when any did.
bool Cp932ToUtf8(std::string_view cp932, std::string& utf8);

// The characters of CP932 text as Unicode code points (for glyph lookups);
// bytes that do not decode give U+FFFD.
std::vector<uint32_t> Cp932CodePoints(std::string_view cp932);

// UTF-8 to CP932 bytes. Characters CP932 lacks become '?'; returns false when
// any did or when the input is not valid UTF-8.
bool Utf8ToCp932(std::string_view utf8, std::string& cp932);

}  // namespace kel::platform
