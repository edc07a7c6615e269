/*
 * Holds a "key=value" text as a list of lines, so lines without "=" and their order survive edits.
 * The constructor splits the text and notes where each key ends; lookups and changes compare
 * trimmed keys without regard to case, and Text joins the lines again. Two separate helpers turn
 * setting values into numbers and flags.
 */
#include "storage/key_value.h"

#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace kel {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// Blank lines are kept, but a final line break adds no extra line. One CR LF anywhere leaves eol_
// at its initial value; otherwise a lone LF is preferred to a lone CR.
KeyValueList::KeyValueList(std::string_view text) {
  bool sawCrLf = false, sawLf = false, sawCr = false;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    Line l;
    l.text = std::string(text.substr(i, j - i));
    l.keyEnd = l.text.find('=');
    lines_.push_back(std::move(l));
    if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') {
      sawCrLf = true;
      j += 2;
    } else if (j < text.size()) {
      (text[j] == '\n' ? sawLf : sawCr) = true;
      ++j;
    }
    i = j;
  }
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // one-character literals
  if (!sawCrLf && sawLf) eol_ = "\n";
  else if (!sawCrLf && sawCr) eol_ = "\r";
  KEL_GCC12_FALSE_WARNING_END
}

// The result points into the line's text. It is also empty for a line without "=", so callers test
// keyEnd first, or such a line would match an empty key.
std::string_view KeyValueList::KeyOf(const Line& l) {
  if (l.keyEnd == std::string::npos) return {};
  return Trim(std::string_view(l.text).substr(0, l.keyEnd));
}

// The first match wins and its value is not trimmed: "a = 1" gives " 1".
std::optional<std::string> KeyValueList::Get(std::string_view key) const {
  for (const Line& l : lines_)
    if (l.keyEnd != std::string::npos && text::EqualsNoCase(KeyOf(l), key))
      return l.text.substr(l.keyEnd + 1);
  return std::nullopt;
}

// Rewrites the first match, keeping the text up to "=", and erases later duplicates: setting 7 on
// "Volume = 5" gives "Volume =7". The index stays put after an erase because the next line moves
// into its place.
void KeyValueList::Set(std::string_view key, std::string_view value) {
  bool done = false;
  for (size_t i = 0; i < lines_.size();) {
    Line& l = lines_[i];
    if (l.keyEnd != std::string::npos && text::EqualsNoCase(KeyOf(l), key)) {
      if (done) {
        lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      l.text = l.text.substr(0, l.keyEnd + 1) + std::string(value);
      done = true;
    }
    ++i;
  }
  if (!done) {
    Line l;
    l.text = std::string(key) + "=" + std::string(value);
    // Holds only for a key without "=" in it; otherwise parsing the saved text would split the
    // line earlier.
    l.keyEnd = key.size();
    lines_.push_back(std::move(l));
  }
}

void KeyValueList::Remove(std::string_view key) {
  std::erase_if(lines_, [&](const Line& l) {
    return l.keyEnd != std::string::npos && text::EqualsNoCase(KeyOf(l), key);
  });
}

// The last line also gets a line break, and mixed breaks come out as one kind.
std::string KeyValueList::Text() const {
  std::string out;
  for (const Line& l : lines_) out += l.text + eol_;
  return out;
}

std::optional<int32_t> ParseSettingInt(std::string_view value) {
  std::string_view s = Trim(value);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (s.size() > 1 && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Checking the limit after each digit keeps v far from overflowing 64 bits. Decimal allows
    // 2147483648 here so that "-2147483648" parses; without the sign it fails the final range
    // test.
    v = v * base + d;
    // Hexadecimal may name any 32-bit pattern (0xFFFFFFFF is -1).
    if (v > (base == 16 ? 0xFFFFFFFFll : 0x80000000ll)) return std::nullopt;
  }
  if (base == 16) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Other words, such as "1", give none, so the caller can tell them from FALSE.
std::optional<bool> ParseSettingFlag(std::string_view value) {
  std::string_view s = Trim(value);
  if (text::EqualsNoCase(s, "TRUE")) return true;
  if (text::EqualsNoCase(s, "FALSE")) return false;
  return std::nullopt;
}

}  // namespace kel
