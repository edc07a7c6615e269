/*
 * Implements the byte-level text and colour helpers as functions that keep no state between calls,
 * apart from two constant character sets. The text scanners advance by CharLength, because in
 * CP932 the second byte of a character can look like an ASCII letter or bracket. The colour
 * helpers work channel by channel through Channel.
 */
#include "script/text_utils.h"

#include "text/cp932.h"

namespace kel {

using text::AsciiLower;
using text::CharLength;
using text::IsLeadByte;
using text::operator""_sj;

// The result is a view into s and lives no longer than its text. The unsigned casts keep bytes
// above 127 from counting as blanks.
std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// "ab" gives 0x61 + 0x6200 = 0x6261; a shorter text leaves the upper bytes zero.
int32_t PackLetters(std::string_view s) {
  uint32_t v = 0;
  for (size_t j = 0; j < s.size() && j < 4; ++j)
    v += static_cast<uint32_t>(static_cast<unsigned char>(s[j])) << (8 * j);
  return static_cast<int32_t>(v);
}

// "ab" gives 97 * 1 + 98 * 2 = 293. The 256th byte has weight 0 and does not affect the hash. The
// sum is unsigned so that wrapping is well defined.
int32_t WeightedHash(std::string_view s) {
  uint32_t h = 0;
  for (size_t i = 0; i < s.size(); ++i)
    h += static_cast<uint32_t>(static_cast<unsigned char>(s[i])) * ((i + 1) % 256);
  return static_cast<int32_t>(h);
}

int32_t NameHashNoCase(std::string_view name) { return WeightedHash(text::LowerAscii(name)); }

// Returns int rather than bool so that def can be a third value meaning neither word was found.
int ParseBool(std::string_view s, int def) {
  if (text::EqualsNoCase(s, "FALSE")) return 0;
  if (text::EqualsNoCase(s, "TRUE")) return 1;
  return def;
}

std::string CharSubstring(std::string_view s, int start, int count) {
  std::string out;
  const int64_t first = start;
  // Computed in 64 bits so that a large start plus count cannot overflow. A start below 1 still
  // uses up count: start 0 with count 3 gives characters 1 and 2.
  const int64_t last = static_cast<int64_t>(start) + count - 1;
  int64_t index = 1;
  for (size_t i = 0; i < s.size() && index <= last; ++index) {
    size_t len = CharLength(s, i);
    if (index >= first) out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

std::string HexEncode(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    out.push_back(kDigits[b & 15]);
    out.push_back(kDigits[b >> 4]);
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}
}  // namespace

std::string HexDecode(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(HexDigit(hex[i]) | (HexDigit(hex[i + 1]) << 4)));
  return out;
}

// Bits enter r at the bottom, lowest bit of each byte first, and the final r is mirrored. For "a"
// (0x61) the bits enter as 10000110, so r is 0x0086; nothing has left the top yet, and mirroring
// gives 0x6100.
std::string Crc16Text(std::string_view s) {
  uint32_t r = 0;
  for (char ch : s) {
    auto b = static_cast<unsigned char>(ch);
    for (int bit = 0; bit < 8; ++bit) {
      // The top bit is saved before the shift, since the mask then discards it.
      uint32_t t = (r >> 15) & 1;
      r = ((r << 1) | ((b >> bit) & 1)) & 0xFFFF;
      if (t) r ^= 0x1021;
    }
  }
  uint32_t rev = 0;
  for (int bit = 0; bit < 16; ++bit)
    if (r & (1u << bit)) rev |= 1u << (15 - bit);
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out(4, '0');
  for (int k = 0; k < 4; ++k) out[static_cast<size_t>(k)] = kDigits[(rev >> (12 - 4 * k)) & 15];
  return out;
}

std::string StripBracketed(std::string_view s) {
  std::string out;
  int depth = 0;
  for (size_t i = 0; i < s.size();) {
    // Whole-character steps keep a second byte with the value of a bracket from changing depth.
    size_t len = CharLength(s, i);
    char c = s[i];
    if (len == 1 && c == '[') {
      ++depth;
    } else if (len == 1 && c == ']') {
      --depth;
    } else if (depth == 0) {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

namespace {
// True when ch is one whole character of set.
bool InCharSet(std::string_view set, std::string_view ch) {
  // The set is compared character by character, so a single byte never matches half of a
  // double-byte member.
  if (ch.empty()) return false;
  for (size_t i = 0; i < set.size();) {
    size_t len = CharLength(set, i);
    if (set.substr(i, len) == ch) return true;
    i += len;
  }
  return false;
}
}  // namespace

bool NotAtLineEnd(std::string_view ch) {
  static const std::string kSet = "([{<（「〔［｛〈《『【＜"_sj;
  return InCharSet(kSet, ch);
}

bool NotAtLineStart(std::string_view ch) {
  // The first character is an ASCII space, the second an ideographic space.
  static const std::string kSet =
      " 　),.>]}、。，＞」〕］｝〉》』】：；:;ゝゞヽヾ々っゃゅょぁぃぅぇぉゎッャュョァィゥェォヮヵヶ・♪♭♯￥＄Σ☆★※！？!?＄～-－－―～"_sj;
  return InCharSet(kSet, ch);
}

namespace {
// Whether s, at byte pos (a character boundary), starts with search, ASCII
// letters folded; both bytes of a double-byte character compare exactly.
bool MatchesAtNoCase(std::string_view s, size_t pos, std::string_view search) {
  // Callers pass a pos within s, so the subtraction cannot wrap; the test keeps the reads below
  // inside s.
  if (s.size() - pos < search.size()) return false;
  for (size_t j = 0; j < search.size();) {
    if (IsLeadByte(search[j]) && j + 1 < search.size()) {
      if (s[pos + j] != search[j] || s[pos + j + 1] != search[j + 1]) return false;
      j += 2;
      continue;
    }
    // Matters when search ends in a lone lead byte, which would otherwise match the first half of
    // a character in s.
    if (IsLeadByte(s[pos + j]) && pos + j + 1 < s.size()) return false;
    if (AsciiLower(s[pos + j]) != AsciiLower(search[j])) return false;
    ++j;
  }
  return true;
}
}  // namespace

std::string ReplaceAllNoCase(std::string_view s, std::string_view search,
                             std::string_view replacement) {
  // With 64-bit sizes no total exceeds SIZE_MAX, so the optional always holds a value.
  return *ReplaceAllNoCase(s, search, replacement, SIZE_MAX);
}

std::optional<std::string> ReplaceAllNoCase(std::string_view s, std::string_view search,
                                            std::string_view replacement, size_t maxBytes,
                                            uint64_t* length) {
  // The result's length first, so that nothing longer than maxBytes is built.
  uint64_t matches = 0;
  // An empty search would match everywhere and advance by nothing, looping forever. Skipping it
  // leaves matches at 0, which also returns before the second loop.
  if (!search.empty()) {
    for (size_t i = 0; i < s.size();) {
      const bool match = MatchesAtNoCase(s, i, search);
      matches += match;
      // A match is stepped over whole, so occurrences never overlap: "aa" is found once in "aaa".
      i += match ? search.size() : CharLength(s, i);
    }
  }
  // Subtracting first cannot go below zero, as the matches do not overlap. Replacing x by "yy" in
  // "aXbx" gives 4 - 2 + 4 = 6.
  const uint64_t total = s.size() - matches * search.size() + matches * replacement.size();
  if (total > maxBytes) {
    if (length) *length = total;
    return std::nullopt;
  }
  if (matches == 0) return std::string(s);
  std::string out;
  out.reserve(static_cast<size_t>(total));
  // This pass must step exactly as the counting pass did, or the text would not have the length
  // that was checked.
  for (size_t i = 0; i < s.size();) {
    if (MatchesAtNoCase(s, i, search)) {
      out.append(replacement);
      i += search.size();
      continue;
    }
    const size_t len = CharLength(s, i);
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

size_t FindOnBoundary(std::string_view s, std::string_view part) {
  if (part.empty()) return std::string_view::npos;
  // Near the end substr gives a shorter piece, which cannot equal part, so no length check is
  // needed.
  for (size_t i = 0; i < s.size(); i += CharLength(s, i))
    if (s.substr(i, part.size()) == part) return i;
  return std::string_view::npos;
}

namespace {
uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
}  // namespace

uint32_t SwapRedBlue(uint32_t c) {
  // The alpha channel is dropped: 0xFF112233 becomes 0x02332211.
  return 0x02000000u + (Channel(c, 0) << 16) + (Channel(c, 8) << 8) + Channel(c, 16);
}

uint32_t BlendColour(uint32_t a, uint32_t b, int level) {
  if (level < 0) level = 0;
  if (level > 255) level = 255;
  const auto l = static_cast<uint32_t>(level);
  // The two weights add up to 255, so each quotient fits its eight bits. Channels 0 and 200 at
  // level 128 give 25600 / 255 = 100.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((Channel(a, shift) * (255 - l) + Channel(b, shift) * l) / 255) << shift;
  return out;
}

// A channel of 255 leaves the other value unchanged and 0 clears it; 128 with 128 gives 64. Alpha
// is multiplied too.
uint32_t MultiplyColours(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= (Channel(a, shift) * Channel(b, shift) / 255) << shift;
  return out;
}

uint32_t AddColoursSaturated(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = Channel(a, shift) + Channel(b, shift);
    // Without the cap, 200 + 100 = 300 would spill a bit into the next channel.
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

}  // namespace kel
