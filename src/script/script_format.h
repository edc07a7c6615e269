// The formatter of \fmt: a format text whose directives take the one value.
// The directives are read here, never handed to printf, and widths and
// precisions are capped so that no format can make a huge text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "script/value.h"

namespace kel {

// Widths and precisions above this count as this.
inline constexpr int kMaxFormatWidth = 1024;

// "%%" gives "%"; a directive is "%" [index ":"] ["-"] [width] ["." precision]
// type, the type one of d (signed), u (unsigned), x (upper-case hexadecimal)
// and s (text), in either case. For d, u and x the precision is the least
// number of digits (zero-padded); for s the most characters taken (a
// double-byte character counts one). The width pads with blanks, on the left
// or, after "-", on the right; it counts bytes. An integer value (kind 0)
// feeds d, u and x, any other kind s. None when a directive is malformed,
// gets the other kind of value, or asks for an argument other than index 0
// (a directive without an index takes the one after the last one used).
std::optional<std::string> FormatValue(std::string_view format, const TReturnValue& value);

}  // namespace kel
