// Texts with "%%%" tokens: the dialogs' texts ("%%%app", "%%%n") and the
// window caption template ("%%%fps", "%%%limit", "%%%cpu").
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace kel {

struct TextToken {
  std::string_view name;  // "%%%app"
  std::string_view value;
};

// cp932 with every token replaced by its value (where several match, the
// first of the list); double-byte characters are stepped over whole, so no
// token is found inside one.
std::string ReplaceTokens(std::string_view cp932, std::initializer_list<TextToken> tokens);

}  // namespace kel
