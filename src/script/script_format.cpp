/*
 * Builds the result in one pass from left to right, copying plain characters and turning each
 * directive into a padded field. A directive that fails a check discards the whole result,
 * including text already built.
 */
#include "script/script_format.h"

#include <algorithm>
#include <cstdint>

#include "text/cp932.h"

namespace kel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at s[i], capped at kMaxFormatWidth; -1 when there are none.
int ReadNumber(std::string_view s, size_t& i) {
  if (i >= s.size() || !IsDigit(s[i])) return -1;
  int n = 0;
  // Capping at each digit keeps the product from overflowing, while i still passes the whole run:
  // 99999 goes 9, 99, 999, 1024, 1024.
  for (; i < s.size() && IsDigit(s[i]); ++i) n = std::min(n * 10 + (s[i] - '0'), kMaxFormatWidth);
  return n;
}

std::string Digits(uint32_t v, unsigned base) {
  static const char kDigits[] = "0123456789ABCDEF";
  char buf[16];
  size_t n = 0;
  // The body runs once even for 0, which gives "0"; digits come out lowest first and are reversed
  // below.
  do {
    buf[n++] = kDigits[v % base];
    v /= base;
  } while (v != 0);
  std::string out(n, '0');
  for (size_t k = 0; k < n; ++k) out[k] = buf[n - 1 - k];
  return out;
}

// The first count characters of s (a double-byte character is one).
std::string_view FirstChars(std::string_view s, int count) {
  size_t i = 0;
  for (int c = 0; c < count && i < s.size(); ++c) i += text::CharLength(s, i);
  return s.substr(0, i);
}

}  // namespace

std::optional<std::string> FormatValue(std::string_view format, const TReturnValue& value) {
  const bool isInt = value.ValueKind == kValueInteger;
  std::string out;
  int nextArg = 0;
  for (size_t i = 0; i < format.size();) {
    if (format[i] != '%') {
      const size_t len = text::CharLength(format, i);
      out.append(format.substr(i, len));
      i += len;
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // "%" [index ":"] ["-"] [width] ["." precision] type
    int arg = nextArg;
    // Leading digits are an index only if a colon follows. In "%5d" none does, so i returns here
    // and 5 is read again as the width.
    size_t save = i;
    int n = ReadNumber(format, i);
    if (n >= 0 && i < format.size() && format[i] == ':') {
      arg = n;
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    const int width = std::max(ReadNumber(format, i), 0);
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A point without digits means precision 0, distinct from the -1 of no point, so "%.s" takes
      // no characters.
      precision = std::max(ReadNumber(format, i), 0);
    }
    if (i >= format.size()) return std::nullopt;
    const char type = text::AsciiLower(format[i++]);
    // After one directive nextArg is 1, so "%d %d" gives no result while "%d %0:d" prints the
    // value twice.
    if (arg != 0) return std::nullopt;  // only the one value exists
    nextArg = arg + 1;
    std::string field;
    if (type == 'd' || type == 'u' || type == 'x') {
      if (!isInt) return std::nullopt;
      const auto bits = static_cast<uint32_t>(value.IntValue);
      const bool negative = type == 'd' && value.IntValue < 0;
      // Unsigned negation yields the magnitude even where signed negation would overflow:
      // -2147483648 gives 2147483648.
      std::string digits = Digits(negative ? 0u - bits : bits, type == 'x' ? 16 : 10);
      if (precision > static_cast<int>(digits.size()))
        digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
      // The sign joins after zero-padding and is not counted by the precision: -5 under "%.3d"
      // becomes "-005".
      field = negative ? "-" + digits : digits;
    } else if (type == 's') {
      if (isInt) return std::nullopt;
      field = precision >= 0 ? FirstChars(value.TextValue, precision) : value.TextValue;
    } else {
      return std::nullopt;
    }
    // Comparing first keeps the unsigned subtraction from wrapping; a field longer than the width
    // stays whole.
    const size_t pad =
        static_cast<size_t>(width) > field.size() ? static_cast<size_t>(width) - field.size() : 0;
    if (left) {
      out += field;
      out.append(pad, ' ');
    } else {
      out.append(pad, ' ');
      out += field;
    }
  }
  return out;
}

}  // namespace kel
