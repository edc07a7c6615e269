/*
 * Cuts, folds and compares CP932 text without mistaking the second byte of a character for an
 * ASCII letter. Folding steps through the text by CharLength, while the equality, prefix and
 * suffix tests all rest on CompareNoCase. The conversions hand their work to the platform layer.
 */
#include "text/cp932.h"

#include "platform/text_codec.h"

namespace kel::text {

// Walks from the start because a second byte may look like a lead byte, so the bytes near the cut
// do not settle it. For 41 82 A0 and maxBytes 2 the result is 1.
size_t CharBoundaryAtOrBefore(std::string_view s, size_t maxBytes) {
  if (maxBytes >= s.size()) return s.size();
  size_t i = 0;
  while (i < maxBytes) {
    size_t len = CharLength(s, i);
    if (i + len > maxBytes) break;
    i += len;
  }
  return i;
}

std::string LowerAscii(std::string_view s) {
  std::string r(s);
  // The step passes over second bytes, so 83 41 keeps its 41 although that is 'A'.
  for (size_t i = 0; i < r.size(); i += CharLength(r, i)) r[i] = AsciiLower(r[i]);
  return r;
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); i += CharLength(r, i)) r[i] = AsciiUpper(r[i]);
  return r;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  // While the bytes so far are equal both texts have their characters at the
  // same places: after equal lead bytes come two second bytes.
  bool second = false;
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(second ? a[i] : AsciiLower(a[i]));
    const auto y = static_cast<unsigned char>(second ? b[i] : AsciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
    second = !second && IsLeadByte(a[i]);
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  platform::Cp932ToUtf8(cp932, out);
  return out;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  platform::Utf8ToCp932(utf8, out);
  return out;
}

}  // namespace kel::text
