// Splitting CP932 text into lines and into the comma (or other) separated
// pieces of script arguments and settings values. Scanners step over a
// double-byte character as a whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kel::text {

// Lines of a text: CR LF, LF and CR each end a line; a final line break adds
// no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// What the lines of text take once split, counted without splitting: their
// bytes and kLineRecordBytes for each line (its string). Holders of split
// text bound this rather than the text's size: a text of line breaks alone
// takes about 32 times its size as lines.
inline constexpr uint64_t kLineRecordBytes = 64;
uint64_t SplitLinesCost(std::string_view text);

// Splits text into pieces at separator outside quotes and one shared depth of
// (), [] and {} (brackets count inside quotes too). dropBlanks removes every
// space and TAB, quoted ones included; stopAtComment ends the walk at "//".
// A text ending in a separator gets a final empty piece; empty pieces are
// added up to minCount.
std::vector<std::string> SplitList(char separator, std::string_view text, bool dropBlanks,
                                   size_t minCount, bool stopAtComment);

}  // namespace kel::text
