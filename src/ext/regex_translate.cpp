/*
 * Replaces, deletes or counts the characters of a text according to two character lists. Make
 * turns each list into ranges of ordinals, numbers that run on without gaps over the valid second
 * bytes, and works out the result for every single byte in advance. Apply then walks the subject,
 * takes single bytes from that table and sends double-byte characters through Map, which finds the
 * position in the first list and takes the character at the same position in the second.
 */
#include "ext/regex_translate.h"

#include "text/cp932.h"

namespace kel::ext {

namespace {

using text::CharLength;

constexpr int32_t kTrailCodes = 188;  // 0x40-0x7E and 0x80-0xFC

// The gap at 0x7F is closed up: 0x7E gives 62, 0x80 gives 63 and 0xFC gives 187, the last of the
// 188 codes.
int32_t TrailIndex(unsigned char t) {
  if (t >= 0x40 && t <= 0x7E) return t - 0x40;
  if (t >= 0x80 && t <= 0xFC) return t - 0x80 + 63;
  return -1;
}

// The character at s[i] as an ordinal (see Translation::Range).
int32_t Ordinal(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  if (CharLength(s, i) == 1) return lead;
  const int32_t t = TrailIndex(static_cast<unsigned char>(s[i + 1]));
  // For the bytes 0x83 0x41 this is 256 + 131 * 188 + 1 = 24885. AppendOrdinal undoes it: 24629 /
  // 188 is 131 with remainder 1.
  return t < 0 ? -1 : 256 + lead * kTrailCodes + t;
}

void AppendOrdinal(std::string& out, int32_t c) {
  if (c < 256) {
    out.push_back(static_cast<char>(c));
    return;
  }
  const int32_t x = c - 256;
  const int32_t t = x % kTrailCodes;
  out.push_back(static_cast<char>(x / kTrailCodes));
  out.push_back(static_cast<char>(t < 63 ? 0x40 + t : 0x80 + t - 63));
}

// One list: characters, escapes and ranges.
bool ParseList(std::string_view s, Translation::List& out, std::string* error) {
  std::vector<std::pair<int32_t, bool>> chars;  // ordinal, and whether it is a bare "-"
  for (size_t i = 0; i < s.size();) {
    int32_t c;
    bool dash = false;
    if (s[i] == '\\' && i + 1 < s.size()) {
      ++i;
      const char e = s[i];
      if (CharLength(s, i) == 2) {
        c = Ordinal(s, i);
      } else if (e == 'n') {
        c = '\n';
      } else if (e == 'r') {
        c = '\r';
      } else if (e == 't') {
        c = '\t';
      } else {
        c = static_cast<unsigned char>(e);  // \\ \- \<delimiter> and any other
      }
    } else {
      c = Ordinal(s, i);
      dash = s[i] == '-';
    }
    if (c < 0) {
      if (error) *error = "tr: a double-byte character with an invalid second byte";
      return false;
    }
    i += CharLength(s, i);
    chars.emplace_back(c, dash);
  }
  // Ranges are found in a second pass, when escapes are already resolved, so "\-" never makes a
  // range. A bare "-" at either end of the list has no neighbour on one side and stands for
  // itself.
  for (size_t k = 0; k < chars.size(); ++k) {
    const int32_t lo = chars[k].first;
    if (k + 2 < chars.size() && chars[k + 1].second) {
      const int32_t hi = chars[k + 2].first;
      if (hi < lo || (lo < 256) != (hi < 256)) {
        if (error) *error = "tr: a range that runs backwards or mixes character widths";
        return false;
      }
      out.push_back({lo, hi});
      k += 2;
      continue;
    }
    out.push_back({lo, lo});
  }
  return true;
}

int64_t SizeOf(const Translation::List& list) {
  int64_t n = 0;
  for (const auto& r : list) n += r.hi - r.lo + 1;
  return n;
}

}  // namespace

std::optional<Translation> Translation::Make(const RegexCommand& command, std::string* error) {
  Translation t;
  if (!ParseList(command.pattern, t.from_, error) || !ParseList(command.replacement, t.to_, error))
    return std::nullopt;
  t.toSize_ = SizeOf(t.to_);
  t.flags_ = command.flags;
  // Must come last: Map reads both lists, toSize_ and the flags.
  for (int32_t b = 0; b < 256; ++b) t.single_[static_cast<size_t>(b)] = t.Map(b);
  return t;
}

int64_t Translation::IndexIn(const List& list, int32_t c) {
  int64_t before = 0;
  // The first range that holds c wins, so a repeated character keeps its first counterpart: from
  // "aab" to "xyz", a becomes x and b becomes z.
  for (const auto& r : list) {
    if (c >= r.lo && c <= r.hi) return before + (c - r.lo);
    before += r.hi - r.lo + 1;
  }
  return -1;
}

int32_t Translation::At(const List& list, int64_t index) {
  for (const auto& r : list) {
    const int64_t n = r.hi - r.lo + 1;
    if (index < n) return static_cast<int32_t>(r.lo + index);
    index -= n;
  }
  return list.empty() ? kKeep : list.back().hi;
}

int32_t Translation::Map(int32_t c) const {
  const int64_t index = c < 0 ? -1 : IndexIn(from_, c);
  if (flags_.complement) {
    if (index >= 0) return kKeep;
    if (toSize_ == 0) return flags_.deleteRest ? kDelete : c;
    return flags_.deleteRest ? kDelete : to_.back().hi;
  }
  if (index < 0) return kKeep;
  // With an empty second list the character becomes itself, which Apply still counts: "tr/a-z//"
  // counts letters without changing the text.
  if (toSize_ == 0) return flags_.deleteRest ? kDelete : c;
  if (index < toSize_) return At(to_, index);
  return flags_.deleteRest ? kDelete : to_.back().hi;
}

size_t Translation::Apply(std::string_view subject, std::string& out) const {
  // subject must not point into out, which is emptied before subject is read.
  out.clear();
  out.reserve(subject.size());
  size_t count = 0;
  int32_t last = kKeep;  // the last character written by a translation
  for (size_t i = 0; i < subject.size();) {
    const size_t len = CharLength(subject, i);
    const int32_t c = len == 1 ? static_cast<unsigned char>(subject[i]) : Ordinal(subject, i);
    const int32_t m = len == 1 ? single_[static_cast<size_t>(c)] : Map(c);
    if (m == kKeep) {
      out.append(subject.substr(i, len));
      last = kKeep;
    } else {
      ++count;
      if (m != kDelete && !(flags_.squeeze && m == last)) {
        if (m < 0)
          out.append(subject.substr(i, len));  // a pair no list can name stays as it is
        else
          AppendOrdinal(out, m);
      }
      // A deleted character leaves last alone, so it does not break a run: "tr/ab/x/ds" turns
      // "aba" into a single "x" and counts 3.
      if (m != kDelete) last = m;
    }
    i += len;
  }
  return count;
}

}  // namespace kel::ext
