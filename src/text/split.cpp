/*
 * Cuts text into lines or into separated pieces, and counts what the lines would take without
 * cutting. SplitLines and SplitLinesCost must agree on what ends a line, or the cost no longer
 * fits the result. SplitList steps by CharLength, as the second byte of a CP932 character can
 * equal a bracket.
 */
#include "text/split.h"

#include "text/cp932.h"

namespace kel::text {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      // CR LF is one break, not two: "a\r\n\nb" gives "a", "" and "b".
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

uint64_t SplitLinesCost(std::string_view text) {
  uint64_t lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++lines;
    } else if (text[i] == '\r') {
      ++lines;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') ++lines;
  // "a\r\nb" costs 4 + 2 * 64 = 132.
  return text.size() + lines * kLineRecordBytes;
}

std::vector<std::string> SplitList(char separator, std::string_view s, bool dropBlanks,
                                   size_t minCount, bool stopAtComment) {
  std::vector<std::string> out;
  std::string piece;
  bool quoted = false, lastWasSeparator = false;
  int depth = 0;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    const char c = s[i];
    if (CharLength(s, i) == 2) {
      piece.append(s.substr(i, 2));
      lastWasSeparator = false;
      continue;
    }
    if (dropBlanks && (c == ' ' || c == '\t')) continue;
    if (stopAtComment && c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;
    // Reset only after the blank test, so with dropBlanks "a, " still ends in an empty piece.
    lastWasSeparator = false;
    if (c == '"') quoted = !quoted;
    if (c == '{' || c == '(' || c == '[') ++depth;
    if (c == '}' || c == ')' || c == ']') --depth;
    // In "f(1,2),b" the first comma is at depth 1 and stays in its piece, giving "f(1,2)" and "b".
    if (c == separator && depth == 0 && !quoted) {
      out.push_back(std::move(piece));
      piece.clear();
      lastWasSeparator = true;
      continue;
    }
    piece += c;
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  if (lastWasSeparator) out.emplace_back();
  while (out.size() < minCount) out.emplace_back();
  return out;
}

}  // namespace kel::text
