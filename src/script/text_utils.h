// Small text helpers over CP932 byte strings shared by the reader, the
// evaluator, the commands and the configuration readers. Scanners step over a
// double-byte character as a whole.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

// Without the bytes of value 32 or less at both ends.
std::string_view TrimBlanks(std::string_view s);

// The first four bytes, byte j shifted left by 8*j, summed. No case folding.
int32_t PackLetters(std::string_view s);

// Sum over the bytes of byte * ((position + 1) mod 256), wrapping. Callers
// lower-case the text first where case must not matter.
int32_t WeightedHash(std::string_view s);
// WeightedHash of the ASCII-lower-cased name: the key that lookups of
// variables and objects by name (any case) compare before the name text.
int32_t NameHashNoCase(std::string_view name);

// 0 for "FALSE", 1 for "TRUE" (either ignoring case), else def.
int ParseBool(std::string_view s, int def);

// Characters (a double-byte character is one) with 1-based index from start
// to start + count - 1.
std::string CharSubstring(std::string_view s, int start, int count);

// Per byte, the digit of the low four bits first, then the high: 0x1F gives
// "F1". Upper-case digits.
std::string HexEncode(std::string_view bytes);
// The reverse: per pair, low digit then high digit, either case; any other
// character counts as 0; an odd last character is ignored.
std::string HexDecode(std::string_view hex);

// The 16-bit check value of the text as four upper-case hexadecimal digits
// ("a" gives "6100", "abc" gives "11ED").
std::string Crc16Text(std::string_view s);

// Drops every part enclosed in [ ] (nesting counted), the brackets included.
std::string StripBracketed(std::string_view s);

// Line-breaking sets of the message window: characters that may not end a
// line (opening brackets) and that may not start one (closers, small kana,
// punctuation). ch is one character, one or two bytes.
bool NotAtLineEnd(std::string_view ch);
bool NotAtLineStart(std::string_view ch);

// Replaces every occurrence of search in s by replacement, ASCII letters
// compared without regard to case. Occurrences start on character
// boundaries only. An empty search leaves s unchanged.
std::string ReplaceAllNoCase(std::string_view s, std::string_view search,
                             std::string_view replacement);
// The same, or none when the result would be longer than maxBytes (nothing
// longer is ever built); then length, when given, receives its length.
std::optional<std::string> ReplaceAllNoCase(std::string_view s, std::string_view search,
                                            std::string_view replacement, size_t maxBytes,
                                            uint64_t* length = nullptr);

// Byte offset of the first occurrence of part in s that starts on a character
// boundary, compared exactly; npos when none or part is empty.
size_t FindOnBoundary(std::string_view s, std::string_view part);

// Colour helpers on 0xAARRGGBB values, per channel with integer division.
// The system colour value of the RGB part: 0x02000000 + (blue << 16) +
// (green << 8) + red.
uint32_t SwapRedBlue(uint32_t c);
// (a * (255 - level) + b * level) / 255 per channel, alpha included; level is
// taken within 0 to 255.
uint32_t BlendColour(uint32_t a, uint32_t b, int level);
uint32_t MultiplyColours(uint32_t a, uint32_t b);
uint32_t AddColoursSaturated(uint32_t a, uint32_t b);

}  // namespace kel
