// Key=value text files (configuration, mount.dat, layouts): keys compare
// without regard to case; lines that are not key=value, and keys nobody asks
// for, are kept as they are when the text is written back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

class KeyValueList {
 public:
  KeyValueList() = default;
  // Splits text at CR LF, LF or CR. A line's key is the text before its
  // first "=", without surrounding blanks; its value the rest, as written.
  explicit KeyValueList(std::string_view text);

  // The value of the first line with key; none when there is none.
  std::optional<std::string> Get(std::string_view key) const;
  // Sets the first line with key (later lines with the same key are removed)
  // or appends "key=value".
  void Set(std::string_view key, std::string_view value);
  // Removes every line with key.
  void Remove(std::string_view key);

  // The lines joined with the line ending the text was read with (CR LF for
  // a new list), ending with one.
  std::string Text() const;
  size_t LineCount() const { return lines_.size(); }

 private:
  struct Line {
    std::string text;
    size_t keyEnd = std::string::npos;  // npos: not a key=value line
  };
  static std::string_view KeyOf(const Line& l);

  std::vector<Line> lines_;
  std::string eol_ = "\r\n";
};

// A setting as a 32-bit integer: decimal with an optional sign, or
// hexadecimal written "0x..." or "$..."; surrounding blanks are ignored.
// None for anything else, or a number outside the 32-bit range.
std::optional<int32_t> ParseSettingInt(std::string_view value);
// "TRUE" or "FALSE" in any case; none for anything else.
std::optional<bool> ParseSettingFlag(std::string_view value);

}  // namespace kel
