// Reading the command strings of the regular-expression service.
#include "ext/regex_command.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"

namespace kel::ext {
namespace {

using test::Sj;

// One row of the table of accepted commands. Text, pattern and replacement are written in UTF-8
// and go through Sj before use, so the parser works on double-byte text; the flags are plain
// letters and are compared unconverted.
struct ParseCase {
  const char* text;  // UTF-8
  RegexOp op;
  const char* pattern;
  const char* replacement;
  const char* flags;  // the flags set, as letters: g i m s x for m// and s///, c d s for tr
};

// Writes the flags that are set in a fixed order, so the order typed in the command does not
// matter. The op has to be looked at first because "s" means squeeze for tr but dotAll for m and
// s: "y/abc//cds" reads back as "cds", and "gimsxo" as "gimsx", the o being accepted without a
// letter here.
std::string FlagLetters(const RegexCommand& c) {
  std::string f;
  const RegexFlags& x = c.flags;
  if (c.op == RegexOp::kTrans) {
    if (x.complement) f += 'c';
    if (x.deleteRest) f += 'd';
    if (x.squeeze) f += 's';
    return f;
  }
  if (x.global) f += 'g';
  if (x.ignoreCase) f += 'i';
  if (x.multiLine) f += 'm';
  if (x.dotAll) f += 's';
  if (x.extended) f += 'x';
  return f;
}

TEST(ParseRegexCommand, TheThreeForms) {
  const std::vector<ParseCase> cases = {
      {"m/abc/", RegexOp::kMatch, "abc", "", ""},
      {"/a(b)c/i", RegexOp::kMatch, "a(b)c", "", "i"},
      {"  m/x/gimsxo ", RegexOp::kMatch, "x", "", "gimsx"},
      {"m#a/b#", RegexOp::kMatch, "a/b", "", ""},
      {"m{a{2}}", RegexOp::kMatch, "a{2}", "", ""},
      {"m/a\\/b/", RegexOp::kMatch, "a\\/b", "", ""},
      {"s/a/b/g", RegexOp::kSubst, "a", "b", "g"},
      {"s/a//", RegexOp::kSubst, "a", "", ""},
      {"s{a}{b}", RegexOp::kSubst, "a", "b", ""},
      {"s(a) [b]i", RegexOp::kSubst, "a", "b", "i"},
      {"s|a\\|b|c|", RegexOp::kSubst, "a\\|b", "c", ""},
      {"tr/a-z/A-Z/", RegexOp::kTrans, "a-z", "A-Z", ""},
      {"y/abc//cds", RegexOp::kTrans, "abc", "", "cds"},
      // A second byte 0x5C ("ソ", "表") is no backslash and a second byte 0x7C
      // ("ポ" is 83 7C) no delimiter.
      {"m/ソ/", RegexOp::kMatch, "ソ", "", ""},
      {"s/表/能/g", RegexOp::kSubst, "表", "能", "g"},
      {"s|ポ|ソ|", RegexOp::kSubst, "ポ", "ソ", ""},
      {"m/日本\\語/", RegexOp::kMatch, "日本\\語", "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto cmd = ParseRegexCommand(Sj(c.text), &error);
    // Has to be an ASSERT, since the lines below dereference cmd; the first row that does not
    // parse ends the test.
    ASSERT_TRUE(cmd) << c.text << ": " << error;
    EXPECT_EQ(cmd->op, c.op) << c.text;
    EXPECT_EQ(cmd->pattern, Sj(c.pattern)) << c.text;
    EXPECT_EQ(cmd->replacement, Sj(c.replacement)) << c.text;
    EXPECT_EQ(FlagLetters(*cmd), c.flags) << c.text;
  }
}

// Each text must be refused with exactly the given message. An escaped delimiter does not close a
// pattern ("m/ab\/"), and nested braces have to balance ("m{a{b}" is still one short).
TEST(ParseRegexCommand, MalformedCommandsSayWhy) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "empty pattern"},
      {"   ", "empty pattern"},
      {"abc", "a pattern begins with m/, s/, tr/ or /"},
      {"m", "missing delimiter"},
      {"ma/b/", "invalid delimiter"},
      {"m\\a\\", "invalid delimiter"},
      {"m ab ", "invalid delimiter"},
      {"m日a日", "invalid delimiter"},
      {"m/abc", "missing closing delimiter"},
      {"m/ab\\/", "missing closing delimiter"},
      {"m/ソ", "missing closing delimiter"},
      {"s/a/b", "missing closing delimiter"},
      {"s{a}", "missing delimiter"},
      {"m{a{b}", "missing closing delimiter"},
      {"m/a/q", "unknown flag"},
      {"s/a/b/e", "the e flag (evaluate the replacement) is not supported"},
      {"tr/a/b/g", "unknown flag after tr///"},
  };
  for (const auto& [text, why] : cases) {
    // Declared inside the loop, so a message left by an earlier row cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(ParseRegexCommand(Sj(text), &error)) << text;
    EXPECT_EQ(error, why) << text;
    EXPECT_LT(error.size(), 80u);
  }
}

}  // namespace
}  // namespace kel::ext
