/*
 * Walks message text while counting bracket depth, so that a nested tag neither closes the outer
 * one nor splits it at its commas.
 */
#include "script/message_tags.h"

#include "text/cp932.h"

namespace kel {

size_t TagEnd(std::string_view s, size_t open) {
  int depth = 0;
  for (size_t i = open; i < s.size(); i += text::CharLength(s, i)) {
    if (text::CharLength(s, i) == 2) continue;
    if (s[i] == '[') ++depth;
    else if (s[i] == ']' && --depth == 0) return i + 1;
  }
  return std::string_view::npos;
}

std::vector<std::string_view> TagParts(std::string_view inner) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < inner.size(); i += text::CharLength(inner, i)) {
    if (text::CharLength(inner, i) == 2) continue;
    const char c = inner[i];
    if (c == '[') ++depth;
    else if (c == ']' && depth > 0) --depth;
    else if (c == ',' && depth == 0) {
      parts.push_back(inner.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is added even when empty, so there is at least one part.
  parts.push_back(inner.substr(start));
  return parts;
}

}  // namespace kel
