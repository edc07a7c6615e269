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
  EXPECT_TRUE(EqualsNoCase("\x83\x41A", "\x83\x41a"));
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
