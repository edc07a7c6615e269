// tr/from/to/flags over CP932 text: character lists with ranges ("a-z",
// "ァ-ン"; a double-byte range counts only the codes that are characters),
// the escapes \\ \- \n \r \t and an escaped delimiter, and the flags c
// (complement), d (delete what has no counterpart) and s (squeeze).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ext/regex_command.h"

namespace kel::ext {

class Translation {
 public:
  // None with a reason for a list that is not well formed.
  static std::optional<Translation> Make(const RegexCommand& command, std::string* error);

  // The number of characters of subject that the lists matched; out gets the
  // translated text.
  size_t Apply(std::string_view subject, std::string& out) const;

  // A character as a number that keeps the order of its codes: single bytes
  // 0-255, double-byte characters after them, counting only valid second
  // bytes (0x40-0x7E, 0x80-0xFC); -1 for a pair with any other second byte.
  struct Range {
    int32_t lo, hi;
  };
  using List = std::vector<Range>;

 private:
  // Position of c in the list, or -1.
  static int64_t IndexIn(const List& list, int32_t c);
  static int32_t At(const List& list, int64_t index);
  // What c becomes: its replacement, kDelete, or kKeep when the lists do not
  // match it.
  int32_t Map(int32_t c) const;

  static constexpr int32_t kKeep = -2;
  static constexpr int32_t kDelete = -3;

  List from_, to_;
  int64_t toSize_ = 0;
  RegexFlags flags_;
  // Map of every single byte, worked out once.
  std::array<int32_t, 256> single_{};
};

}  // namespace kel::ext
