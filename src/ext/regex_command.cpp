/*
 * Splits a command string into operation, parts and flags without interpreting the parts.
 * ParseRegexCommand trims the blanks, reads the operation from the first letters and then passes
 * one index through TakeOpening, TakePart and TakeFlags, each starting where the one before
 * stopped. The first helper to fail gives its reason through Fail, and the parse then returns no
 * command.
 */
#include "ext/regex_command.h"

#include "text/cp932.h"

namespace kel::ext {

namespace {

using text::CharLength;

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char ClosingOf(char open) {
  switch (open) {
    case '(':
      return ')';
    case '[':
      return ']';
    case '{':
      return '}';
    case '<':
      return '>';
    default:
      return open;
  }
}

bool Fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// The delimiter at s[i]: one single-byte character that is no letter, digit,
// blank or backslash.
bool TakeOpening(std::string_view s, size_t& i, char& open, std::string* error) {
  if (i >= s.size()) return Fail(error, "missing delimiter");
  const char c = s[i];
  if (CharLength(s, i) != 1 || IsAlnum(c) || IsBlank(c) || c == '\\')
    return Fail(error, "invalid delimiter");
  open = c;
  ++i;
  return true;
}

// The part up to the closing delimiter (consumed). A backslash escapes the
// character after it, a double-byte one as a whole; with bracket delimiters
// nested pairs stay inside.
bool TakePart(std::string_view s, size_t& i, char open, std::string& out, std::string* error) {
  const char close = ClosingOf(open);
  int depth = 0;
  const size_t start = i;
  while (i < s.size()) {
    const size_t len = CharLength(s, i);
    const char c = s[i];
    // Tested before the backslash and the delimiters, because a second byte can equal one of them:
    // in the pair 0x83 0x5C it has the code of a backslash.
    if (len == 2) {
      i += 2;
      continue;
    }
    if (c == '\\') {
      i += 1;
      if (i < s.size()) i += CharLength(s, i);
      continue;
    }
    // Nesting exists only when the two delimiters differ. After the opening of "{a{2}b}" the inner
    // "{" raises depth to 1, its "}" brings it back to 0, and the last "}" ends the part as
    // "a{2}b". With "/" the first unescaped one ends the part.
    if (close != open && c == open) {
      ++depth;
    } else if (c == close) {
      if (depth == 0) {
        out.assign(s.substr(start, i - start));
        ++i;
        return true;
      }
      --depth;
    }
    ++i;
  }
  return Fail(error, "missing closing delimiter");
}

bool TakeFlags(std::string_view s, size_t i, RegexOp op, RegexFlags& f, std::string* error) {
  for (; i < s.size(); ++i) {
    const char c = s[i];
    // tr/// has its own set of letters: s squeezes here but sets dotAll below. The letter r is
    // accepted and changes nothing.
    if (op == RegexOp::kTrans) {
      if (c == 'c') {
        f.complement = true;
      } else if (c == 'd') {
        f.deleteRest = true;
      } else if (c == 's') {
        f.squeeze = true;
      } else if (c != 'r') {
        return Fail(error, "unknown flag after tr///");
      }
      continue;
    }
    switch (c) {
      case 'g':
        f.global = true;
        break;
      case 'i':
        f.ignoreCase = true;
        break;
      case 'm':
        f.multiLine = true;
        break;
      case 's':
        f.dotAll = true;
        break;
      case 'x':
        f.extended = true;
        break;
      case 'o':  // compile once: every expression is kept compiled anyway
        break;
      case 'e':
        return Fail(error, "the e flag (evaluate the replacement) is not supported");
      default:
        return Fail(error, "unknown flag");
    }
  }
  return true;
}

}  // namespace

std::optional<RegexCommand> ParseRegexCommand(std::string_view text, std::string* error) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  const std::string_view s = text.substr(b, e - b);
  if (s.empty()) {
    Fail(error, "empty pattern");
    return std::nullopt;
  }
  RegexCommand cmd;
  size_t i = 0;
  // A leading "/" matches none of the letter branches and leaves i at 0, so TakeOpening reads that
  // same character as the delimiter and the operation stays kMatch.
  if (s[0] == 'm') {
    i = 1;
  } else if (s[0] == 's') {
    cmd.op = RegexOp::kSubst;
    i = 1;
  } else if (s[0] == 'y') {
    cmd.op = RegexOp::kTrans;
    i = 1;
  } else if (s.substr(0, 2) == "tr") {
    cmd.op = RegexOp::kTrans;
    i = 2;
  } else if (s[0] != '/') {
    Fail(error, "a pattern begins with m/, s/, tr/ or /");
    return std::nullopt;
  }
  char open = 0;
  if (!TakeOpening(s, i, open, error) || !TakePart(s, i, open, cmd.pattern, error))
    return std::nullopt;
  cmd.delimiter = ClosingOf(open);
  if (cmd.op != RegexOp::kMatch) {
    // With bracket delimiters the second part has its own, maybe after
    // blanks: s{a}{b}, s(a) [b].
    if (open != ClosingOf(open)) {
      while (i < s.size() && IsBlank(s[i])) ++i;
      if (!TakeOpening(s, i, open, error)) return std::nullopt;
    }
    // With a plain delimiter the end of the first part also opens the second. In "s/a/b/g" i is 4
    // here, at the "b", and 6 afterwards, at the flag.
    if (!TakePart(s, i, open, cmd.replacement, error)) return std::nullopt;
  }
  if (!TakeFlags(s, i, cmd.op, cmd.flags, error)) return std::nullopt;
  return cmd;
}

}  // namespace kel::ext
