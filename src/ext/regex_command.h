// The command strings of the regular-expression service: "m/pattern/flags"
// (or "/pattern/flags"), "s/pattern/replacement/flags" and
// "tr/from/to/flags" (or "y/.../.../"). Read here, stepping over double-byte
// characters, so that a trail byte is never taken for a delimiter or a
// backslash; the parts are kept as written for the compiler, the
// replacement expander and the translator.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kel::ext {

enum class RegexOp : uint8_t { kMatch, kSubst, kTrans };

struct RegexFlags {
  bool global = false;      // g: every match (substitution)
  bool ignoreCase = false;  // i
  bool multiLine = false;   // m: ^ and $ at every line break
  bool dotAll = false;      // s (m// and s///): . matches a line break too
  bool extended = false;    // x: blanks and # comments in the pattern
  bool complement = false;  // c (tr): every character not in the list
  bool deleteRest = false;  // d (tr): characters without a counterpart go
  bool squeeze = false;     // s (tr): runs of one translated character become one
};

struct RegexCommand {
  RegexOp op = RegexOp::kMatch;
  // Between the delimiters, as written: an escaped delimiter keeps its
  // backslash in the pattern (the compiler reads "\/" as "/") and in the
  // replacement and lists (their readers drop it).
  std::string pattern;
  std::string replacement;  // s///: the replacement; tr///: the second list
  char delimiter = '/';     // the closing delimiter of the first part
  RegexFlags flags;
};

// The command, or none with a short reason (at most 79 bytes).
std::optional<RegexCommand> ParseRegexCommand(std::string_view text, std::string* error);

}  // namespace kel::ext
