/*
 * Checks the two splitters with tables of input and expected pieces: one cuts text into lines, the
 * other cuts a list at a separator while minding quotes, brackets and comments. The line table
 * also checks the cost function against the lines really made, so the two have to change together.
 */
#include "text/split.h"

#include <gtest/gtest.h>

namespace kel::text {
namespace {

using List = std::vector<std::string>;

TEST(SplitLines, LinesEndAtCrLfLfOrCr) {
  // A final ending opens no further line, and CR LF counts as one ending: "\r\r\n\n\r" is CR, CR
  // LF, LF, CR and gives four empty lines.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r\r\n", {"a", "b", ""}},
      {"\n\n", {"", ""}},
      {"\r\r\n\n\r", {"", "", "", ""}},
  };
  for (const auto& [text, lines] : cases) {
    EXPECT_EQ(SplitLines(text), lines) << text;
    // The cost counts the lines SplitLines makes.
    EXPECT_EQ(SplitLinesCost(text), text.size() + lines.size() * kLineRecordBytes) << text;
  }
}

TEST(SplitList, PiecesQuotesDepthAndPadding) {
  // minCount pads with empty pieces but never cuts. dropBlanks removes spaces inside quotes too,
  // so "@@a b" becomes "@@ab".
  struct Case {
    char sep;
    std::string text;
    bool dropBlanks;
    size_t minCount;
    bool stopAtComment;
    List pieces;
  } cases[] = {
      {',', "a,b,", false, 0, false, {"a", "b", ""}},
      {',', "\"a,b\",c", false, 0, false, {"\"a,b\"", "c"}},
      {',', "a, b", false, 0, false, {"a", " b"}},
      {',', "a, b", true, 0, false, {"a", "b"}},
      // One depth for all brackets, counted inside quotes too.
      {',', "(a,\"]\"),b", false, 0, false, {"(a,\"]\"),b"}},
      {',', "a", false, 3, false, {"a", "", ""}},
      {',', "(1,2),x", false, 4, false, {"(1,2)", "x", "", ""}},
      {',', "a,b//c,d", false, 0, true, {"a", "b"}},
      {',', "a,b//c,d", false, 0, false, {"a", "b//c", "d"}},
      {'\\', "\\go,\"@@a b\",\"x.s\"", true, 0, true, {"", "go,\"@@ab\",\"x.s\""}},
      {'\\', "\\a\\\"\\b\"\\c", true, 0, false, {"", "a", "\"\\b\"", "c"}},
      {',', "", false, 0, false, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitList(c.sep, c.text, c.dropBlanks, c.minCount, c.stopAtComment), c.pieces)
        << c.text;
}

}  // namespace
}  // namespace kel::text
