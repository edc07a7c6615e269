// The inline tags of message text: "[" name "," arguments ... "]", brackets
// nesting. Scanners step over double-byte characters whole (a trail byte may
// be "[" or "]": "ー" is 81 5B).
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace kel {

// The index just past the "]" that closes the "[" at open; npos when the
// text ends first.
size_t TagEnd(std::string_view s, size_t open);

// The parts of a tag's inner text split at the commas outside nested tags.
std::vector<std::string_view> TagParts(std::string_view inner);

}  // namespace kel
