#include "text/cp932.h"

#include <gtest/gtest.h>

namespace kel::text {
namespace {

TEST(Cp932, LeadByteRanges) {
  struct Case {
    unsigned char b;
    bool lead;
  } cases[] = {{0x00, false}, {0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true},
               {0xA0, false}, {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFF, true}};
  for (auto c : cases) EXPECT_EQ(IsLeadByte(c.b), c.lead) << int(c.b);
}

TEST(Cp932, CaseFoldingTouchesAsciiLettersOnly) {
  // "表" is 0x95 0x5C; "ａ" (full-width a) is 0x82 0x81: neither byte may change.
  std::string s = "AbC\x95\x5C\x82\x81Z";
  EXPECT_EQ(LowerAscii(s), "abc\x95\x5C\x82\x81z");
  EXPECT_EQ(UpperAscii(s), "ABC\x95\x5C\x82\x81Z");
  EXPECT_TRUE(EqualsNoCase("System\\ETC", "system\\etc"));
  EXPECT_FALSE(EqualsNoCase("a", "ab"));
  // "ア" is 0x83 0x41: its second byte is an 'A' that must not be folded.
  EXPECT_EQ(LowerAscii("\x83\x41Z"), "\x83\x41z");
  EXPECT_EQ(UpperAscii("\x83\x61z"), "\x83\x61Z");
  EXPECT_FALSE(EqualsNoCase("\x83\x41", "\x83\x61"));
  EXPECT_TRUE(EqualsNoCase("\x83\x41" "A", "\x83\x41" "a"));
  // Ordering: letters fold, the second byte of a character does not.
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"abc", "ABC", 0},
      {"_", "a", -1},  // '_' (0x5F) before 'a' (0x61), after 'A'
      {"ab", "abc", -1},
      {"\x83\x41", "\x83\x61", -1},
      {"\x83\x41Z", "\x83\x41z", 0},
      {"\x83", "\x83\x41", -1},
      {"\xE0\x80", "a", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(CompareNoCase(c.b, c.a), -c.order) << c.b << " " << c.a;
  }
}

TEST(Cp932, BoundaryNeverSplitsADoubleByteCharacter) {
  std::string s = "a\x82\xa0" "b";  // a, あ, b
  EXPECT_EQ(CharBoundaryAtOrBefore(s, 0), 0u);
  EXPECT_EQ(CharBoundaryAtOrBefore(s, 1), 1u);
  EXPECT_EQ(CharBoundaryAtOrBefore(s, 2), 1u);
  EXPECT_EQ(CharBoundaryAtOrBefore(s, 3), 3u);
  EXPECT_EQ(CharBoundaryAtOrBefore(s, 9), 4u);
}

TEST(Cp932, ConvertsBothWaysAndKeepsBackslashAndTilde) {
  EXPECT_EQ(Utf8ToCp932("位置\\~"), "\x88\xca\x92\x75\\~");
  EXPECT_EQ(Cp932ToUtf8("\x88\xca\x92\x75\\~"), "位置\\~");
  EXPECT_EQ("①"_sj, "\x87\x40");  // a CP932 extension character
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");  // cut character
}

}  // namespace
}  // namespace kel::text
