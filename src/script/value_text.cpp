#include "script/value_text.h"

namespace kel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Parsed {
  bool negative = false;
  bool hex = false;
  uint64_t magnitude = 0;
};

// Parses the common form: spaces, sign, prefix, digits, nothing after. The
// magnitude of the digits (before the sign) may not exceed maxDecimal or
// maxHex; bareX says whether "x"/"X" alone starts hexadecimal digits.
bool ParseForm(std::string_view t, bool bareX, uint64_t maxDecimal, uint64_t maxHex, Parsed& p) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    p.negative = t[i] == '-';
    ++i;
  }
  if (i < t.size() && t[i] == '$') {
    p.hex = true;
    ++i;
  } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    p.hex = true;
    i += 2;
  } else if (bareX && i < t.size() && (t[i] == 'x' || t[i] == 'X')) {
    p.hex = true;
    ++i;
  }
  if (i >= t.size()) return false;
  const uint64_t limit = p.hex ? maxHex : maxDecimal;
  const uint64_t base = p.hex ? 16 : 10;
  for (; i < t.size(); ++i) {
    int d = p.hex ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
    if (d < 0) return false;
    if (p.magnitude > (limit - static_cast<uint64_t>(d)) / base) return false;
    p.magnitude = p.magnitude * base + static_cast<uint64_t>(d);
  }
  return true;
}

int32_t Apply(const Parsed& p) {
  uint32_t bits = static_cast<uint32_t>(p.magnitude);
  if (p.negative) bits = 0u - bits;
  return static_cast<int32_t>(bits);
}

}  // namespace

int32_t IntOfText(std::string_view text, int32_t fallback) {
  Parsed p;
  // Decimal magnitudes up to 2147483648 (the sign decides below), hex up to
  // the full 32-bit pattern.
  if (!ParseForm(text, true, 2147483648u, 0xFFFFFFFFu, p)) return fallback;
  if (!p.hex && !p.negative && p.magnitude > 2147483647u) return fallback;
  return Apply(p);
}

bool IsIntegerLiteral(std::string_view text, int32_t* value) {
  Parsed p;
  if (!ParseForm(text, false, uint64_t{9223372036854775808u}, ~uint64_t{0}, p)) return false;
  if (!p.hex && !p.negative && p.magnitude > uint64_t{9223372036854775807}) return false;
  if (value) {
    bool fits = p.hex ? p.magnitude <= 0xFFFFFFFFu
                      : p.magnitude <= (p.negative ? 2147483648u : 2147483647u);
    *value = fits ? Apply(p) : 0;
  }
  return true;
}

}  // namespace kel
