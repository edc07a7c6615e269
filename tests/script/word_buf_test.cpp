#include "script/word_buf.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/false_warnings.h"

namespace kel {
namespace {

std::vector<std::string> Words(const TWordBuf& b) {
  std::vector<std::string> v;
  for (int i = 0; i < b.Count; ++i) v.push_back(b.Words[static_cast<size_t>(i)]);
  return v;
}

using List = std::vector<std::string>;

TEST(SplitWords, SplitsAtTopLevelSeparatorsOnly) {
  struct Case {
    std::string text;
    List words;
  } cases[] = {
      {"\\a, 1 ,(1,2),{p,q}", {"\\a", " 1 ", "(1,2)", "{p,q}"}},
      {"\\a,\"x,y\",b", {"\\a", "\"x,y\"", "b"}},
      // An opening bracket inside quotes does not count.
      {"\\a,\"(\",b", {"\\a", "\"(\"", "b"}},
      // Inside braces a quote does not toggle and a comma does not split.
      {"\\a,{\",b},c", {"\\a", "{\",b}", "c"}},
      // A brace counts even inside quotes: it is still open at the comma.
      {"\\a,\"{\",b", {"\\a", "\"{\",b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,b,", {"a", "b"}},
      {"x[1,2],y", {"x[1,2]", "y"}},
      {"a\x1f,b", {"a", "b"}},
      // A lead byte takes the next byte whatever it is: the trail byte of
      // "表" (0x95 0x5C) and a comma after a lead byte never split.
      {"\x95\x5c,\x81,b", {"\x95\x5c", "\x81,b"}},
  };
  for (const auto& c : cases) {
    TWordBuf b;
    SplitWords(b, c.text, ',');
    EXPECT_EQ(Words(b), c.words) << c.text;
    EXPECT_FALSE(b.Overflow) << c.text;
  }
}

TEST(SplitWords, BlankTextLeavesTheRecordAsItWas) {
  TWordBuf b;
  SplitWords(b, "a,b", ',');
  SplitWords(b, " \t ", ',');
  EXPECT_EQ(Words(b), (List{"a", "b"}));
}

TEST(SplitWords, SeparatorOfAnyOtherLengthNeverMatches) {
  TWordBuf b;
  SplitWords(b, "1//2", "//");
  EXPECT_EQ(Words(b), (List{"1//2"}));
  SplitWords(b, "1/2", "");
  EXPECT_EQ(Words(b), (List{"1/2"}));
  SplitWords(b, "(1/2)/3", "/");
  EXPECT_EQ(Words(b), (List{"(1/2)", "3"}));
}

TEST(SplitWords, ExtraWordsAreDroppedWithinTheRecord) {
  std::string text;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < 40; ++i) text += (i ? "," : "") + std::to_string(i);
  KEL_GCC12_FALSE_WARNING_END
  TWordBuf b;
  SplitWords(b, text, ',');
  EXPECT_EQ(b.Count, 33);
  EXPECT_TRUE(b.Overflow);
  EXPECT_EQ(b.Words[32], "32");
  // Exactly 33 words, or 33 and a trailing separator, is no overflow.
  std::string full;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < 33; ++i) full += (i ? "," : "") + std::to_string(i);
  KEL_GCC12_FALSE_WARNING_END
  SplitWords(b, full + ",", ',');
  EXPECT_EQ(b.Count, 33);
  EXPECT_FALSE(b.Overflow);
}

TEST(InsertWord, ShiftsUpAndDropsTheLastWordOfAFullRecord) {
  TWordBuf b;
  SplitWords(b, "a,b", ',');
  InsertWord(b, 0, "");  // an empty word is not inserted
  InsertWord(b, 1, "x");
  InsertWord(b, 99, "z");  // index limited to Count
  EXPECT_EQ(Words(b), (List{"a", "x", "b", "z"}));

  std::string full;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  for (int i = 0; i < 33; ++i) full += (i ? "," : "") + std::to_string(i);
  KEL_GCC12_FALSE_WARNING_END
  SplitWords(b, full, ',');
  InsertWord(b, 0, "head");
  EXPECT_EQ(b.Count, 33);
  EXPECT_TRUE(b.Overflow);
  EXPECT_EQ(b.Words[0], "head");
  EXPECT_EQ(b.Words[32], "31");
}

TEST(CompactWords, MovesNonEmptyWordsToTheFront) {
  TWordBuf b;
  SplitWords(b, ",a,,b,", ',');
  CompactWords(b);
  EXPECT_EQ(Words(b), (List{"a", "b"}));
  EXPECT_TRUE(b.Words[2].empty());
}

TEST(InnerAndHeadText, TakeTheFirstGroupApart) {
  struct Case {
    std::string text, inner, head;
  } cases[] = {
      {"(1+(2))", "1+(2)", ""},
      {"{a,b}", "a,b", ""},
      {"\"abc\"def", "abc", ""},
      {"abc", "", "abc"},
      {"  (a)", "a", ""},
      {"x\"y\"", "y", "x"},
      {"name (1, 2)", "1,2", "name"},
      {"f( \"a b\" )", "\"a b\"", "f"},
      {"{ a }", " a ", ""},
      {"\x95\x5c(1)", "1", "\x95\x5c"},
      {"   ", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InnerText(c.text), c.inner) << c.text;
    EXPECT_EQ(HeadText(c.text), c.head) << c.text;
  }
}

TEST(ParseCall, GivesNameThenArguments) {
  struct Case {
    std::string text;
    List words;
  } cases[] = {
      {"arr(1,x+1)", {"arr", "1", "x+1"}},
      {"name", {"name"}},
      {"\"s\"", {"s"}},
      {"m[2]", {"m", "2"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TWordBuf b;
    SplitWords(b, "stale,words", ',');
    ParseCall(b, c.text, ",");
    EXPECT_EQ(Words(b), c.words) << c.text;
  }
}

}  // namespace
}  // namespace kel
