#include "shell/text_tokens.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"

namespace kel {
namespace {

using test::Sj;

TEST(TextTokens, EveryTokenIsReplacedAndTheRestKept) {
  struct Case {
    const char* name;
    std::string text, expected;
  } cases[] = {
      {"tokens side by side", "%%%a%%%b%%%a", "<A><B><A>"},
      {"amid double-byte text", Sj("終了%%%a？%%%b"), Sj("終了<A>？<B>")},
      {"unknown and cut-short tokens stay", "%%%c %%%", "%%%c %%%"},
      {"the first token of the list wins", "%%%ab", "<A>b"},
      // A lead byte takes the next byte with it, so no token starts there.
      {"no token inside a character", "\x81%%%a", "\x81%%%a"},
      {"empty", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceTokens(c.text, {{"%%%a", "<A>"}, {"%%%ab", "<AB>"}, {"%%%b", "<B>"}}),
              c.expected)
        << c.name;
}

}  // namespace
}  // namespace kel
