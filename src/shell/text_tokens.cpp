/*
 * Replaces tokens in a single pass from left to right; an inserted value is not scanned again, so
 * a token name inside a value stays as text.
 */
#include "shell/text_tokens.h"

#include "text/cp932.h"

namespace kel {

std::string ReplaceTokens(std::string_view cp932, std::initializer_list<TextToken> tokens) {
  std::string out;
  for (size_t i = 0; i < cp932.size();) {
    const std::string_view rest = cp932.substr(i);
    const TextToken* found = nullptr;
    for (const TextToken& t : tokens) {
      if (rest.starts_with(t.name)) {
        found = &t;
        break;
      }
    }
    if (found) {
      out += found->value;
      i += found->name.size();
    } else {
      const size_t n = text::CharLength(cp932, i);
      out.append(cp932.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace kel
