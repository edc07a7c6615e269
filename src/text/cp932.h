// Shift-JIS (code page 932) basics shared by every scanner: the lead-byte
// test, ASCII-only case folding, and the conversion at the edges.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kel::text {

// A byte that starts a two-byte character: 0x81-0x9F or 0xE0-0xFF.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
constexpr bool IsLeadByte(char b) { return IsLeadByte(static_cast<unsigned char>(b)); }

// Length in bytes of the character starting at s[i]: 2 for a lead byte with a
// byte after it, else 1 (a lead byte at the very end stands alone).
constexpr size_t CharLength(std::string_view s, size_t i) {
  return (IsLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1;
}

// Largest length <= maxBytes that does not cut a two-byte character in half.
size_t CharBoundaryAtOrBefore(std::string_view s, size_t maxBytes);

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// ASCII letters folded; every other byte, including both bytes of a
// double-byte character, is left alone.
std::string LowerAscii(std::string_view s);
std::string UpperAscii(std::string_view s);
// <0, 0 or >0 as a sorts before, with or after b: ASCII letters compared as
// lower case, every other byte (both bytes of a double-byte character, whose
// second byte may be 'A'-'Z') unsigned as it is; a prefix sorts first.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);

// Conversion at the edges through the one converter (platform/text_codec.h).
// Undecodable bytes become U+FFFD; characters CP932 lacks become '?'.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);

// The engine's fixed Japanese texts are written in the sources as UTF-8 and
// reach files and the screen as CP932: "エラー"_sj converts once per call site
// when kept in a static, e.g. static const std::string k = "…"_sj;
inline std::string operator""_sj(const char* s, size_t n) {
  return Utf8ToCp932(std::string_view(s, n));
}

// A string literal as a template argument (see FixedText).
template <size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  constexpr std::string_view View() const { return {bytes, N - 1}; }
};

// The CP932 bytes of a fixed text, converted on first use and kept for the
// process: text::FixedText<"エラー">(). Every use of one text shares one
// string. The message catalogues (src/<library>/<library>_messages.*) are
// made of these.
template <Utf8Literal Text>
const std::string& FixedText() {
  static const std::string converted = Utf8ToCp932(Text.View());
  return converted;
}

}  // namespace kel::text
