#include "text/cp932.h"

#include "platform/text_codec.h"

namespace kel::text {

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
  for (size_t i = 0; i < r.size(); i += CharLength(r, i)) r[i] = AsciiLower(r[i]);
  return r;
}

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); i += CharLength(r, i)) r[i] = AsciiUpper(r[i]);
  return r;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The second byte of a double-byte character (it may be 'A'-'Z') is compared exactly.
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    if (CharLength(a, i) == 2) {
      if (a[i + 1] != b[i + 1]) return false;
      ++i;
    }
  }
  return true;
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
