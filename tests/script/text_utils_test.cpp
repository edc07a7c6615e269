#include "script/text_utils.h"

#include <gtest/gtest.h>

#include "script/string_cache.h"
#include "text/cp932.h"

namespace kel {
namespace {

using text::operator""_sj;
using List = std::vector<std::string>;

TEST(TextHelpers, PackHashBool) {
  EXPECT_EQ(PackLetters("jmp"), 0x706D6A);
  EXPECT_EQ(PackLetters("JMPxyz"), 'J' | 'M' << 8 | 'P' << 16 | 'x' << 24);
  EXPECT_EQ(PackLetters(""), 0);
  EXPECT_EQ(WeightedHash(""), 0);
  EXPECT_EQ(WeightedHash("ab"), 'a' * 1 + 'b' * 2);
  // Position 255 has weight 0, position 256 weight 1.
  std::string s(257, 'a');
  EXPECT_EQ(WeightedHash(s), 'a' * (255 * 256 / 2) + 'a' * 1);
  // Wraps instead of overflowing: 200000 = 781 * 256 + 64 positions, so the
  // weights sum to 781 * (0 + ... + 255) + (1 + ... + 64).
  std::string big(200000, '\xff');
  EXPECT_EQ(WeightedHash(big), static_cast<int32_t>(255u * (781u * 32640u + 2080u)));
  EXPECT_EQ(ParseBool("True", 5), 1);
  EXPECT_EQ(ParseBool("false", 5), 0);
  EXPECT_EQ(ParseBool("yes", 5), 5);
}

TEST(TextHelpers, CharSubstringCountsDoubleByteCharactersAsOne) {
  const std::string s = "aあbい"_sj;
  EXPECT_EQ(CharSubstring(s, 2, 2), "あb"_sj);
  EXPECT_EQ(CharSubstring(s, 4, 5), "い"_sj);
  EXPECT_EQ(CharSubstring(s, 0, 2), "a");
  EXPECT_EQ(CharSubstring(s, 5, 1), "");
  EXPECT_EQ(CharSubstring(s, 1, -1), "");
  EXPECT_EQ(CharSubstring(s, 2147483647, 2147483647), "");
}

TEST(TextHelpers, HexCodingLowNibbleFirstAndRoundTrip) {
  EXPECT_EQ(HexEncode("\x1f"), "F1");
  EXPECT_EQ(HexEncode("\x12\xab"), "21BA");
  EXPECT_EQ(HexDecode("21ba"), "\x12\xab");
  EXPECT_EQ(HexDecode("2zB"), std::string("\x02", 1));  // z counts as 0, odd B ignored
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(HexDecode(HexEncode(all)), all);
}

TEST(TextHelpers, Crc16Text) {
  EXPECT_EQ(Crc16Text(""), "0000");
  EXPECT_EQ(Crc16Text("a"), "6100");
  EXPECT_EQ(Crc16Text("abc"), "11ED");
}

TEST(TextHelpers, StripBracketedKeepsOnlyDepthZero) {
  EXPECT_EQ(StripBracketed("a[b[c]d]e"), "ae");
  EXPECT_EQ(StripBracketed("a]b[c"), "ac");  // only depth exactly 0 is kept
  EXPECT_EQ(StripBracketed("漢[かん]字"_sj), "漢字"_sj);
}

TEST(TextHelpers, LineBreakSetsMatchWholeCharacters) {
  EXPECT_TRUE(NotAtLineEnd("("));
  EXPECT_TRUE(NotAtLineEnd("「"_sj));
  EXPECT_FALSE(NotAtLineEnd("」"_sj));
  EXPECT_TRUE(NotAtLineStart(" "));
  EXPECT_TRUE(NotAtLineStart("　"_sj));
  EXPECT_TRUE(NotAtLineStart("っ"_sj));
  EXPECT_TRUE(NotAtLineStart("～"_sj));
  EXPECT_TRUE(NotAtLineStart("?"));
  EXPECT_FALSE(NotAtLineStart("あ"_sj));
  EXPECT_FALSE(NotAtLineStart("a"));
  // A single byte equal to a trail byte in the set is not a member.
  const std::string tsu = "っ"_sj;
  EXPECT_FALSE(NotAtLineStart(tsu.substr(1, 1)));
  EXPECT_FALSE(NotAtLineStart(""));
}

TEST(TextHelpers, ReplaceAndFindStayOnCharacterBoundaries) {
  EXPECT_EQ(ReplaceAllNoCase("AbCab", "ab", "x"), "xCx");
  EXPECT_EQ(ReplaceAllNoCase("abc", "", "x"), "abc");
  // "ソ" is 0x83 0x5C: its trail byte is a backslash that must not match.
  const std::string so = "ソ"_sj;
  EXPECT_EQ(ReplaceAllNoCase(so + "\\", "\\", "/"), so + "/");
  // "ア" is 0x83 0x41; a search "A" must not take its trail byte.
  const std::string a = "ア"_sj;
  EXPECT_EQ(ReplaceAllNoCase(a + "a", "a", "b"), a + "b");
  EXPECT_EQ(FindOnBoundary("abcabc", "c"), 2u);
  EXPECT_EQ(FindOnBoundary(a + "A", "A"), 2u);
  EXPECT_EQ(FindOnBoundary("abc", ""), std::string_view::npos);
}

TEST(TextHelpers, Colours) {
  EXPECT_EQ(SwapRedBlue(0xFF112233), 0x02332211u);
  EXPECT_EQ(BlendColour(0x00000000, 0xFFFFFFFF, 255), 0xFFFFFFFFu);
  EXPECT_EQ(BlendColour(0x00000000, 0xFFFFFFFF, 0), 0u);
  EXPECT_EQ(BlendColour(0x000000FF, 0x00000000, 128), 0x0000007Fu);  // 255*127/255
  EXPECT_EQ(BlendColour(0x000000FF, 0x00000000, 999), 0u);           // level held to 255
  EXPECT_EQ(MultiplyColours(0xFF80FF00, 0x80808080), 0x80408000u);
  EXPECT_EQ(AddColoursSaturated(0xF0010203, 0x20FF0101), 0xFFFF0304u);
}

TEST(StringCache, ForgetsOldestInsertionFirst) {
  int a = 1, b = 2, c = 3, d = 4;
  TStringCache cache(2);
  cache.Put("a", &a);
  cache.Put("b", &b);
  cache.Put("c", &c);  // takes a's slot
  EXPECT_EQ(cache.Get("a"), nullptr);
  EXPECT_EQ(cache.Get("c"), &c);
  cache.Put("b", &d);  // overwrites b's slot, the turn stays on slot 1
  EXPECT_EQ(cache.Get("b"), &d);
  cache.Put("e", &a);  // slot 1: b goes
  EXPECT_EQ(cache.Get("b", &c), &c);
  EXPECT_EQ(cache.Get("c"), &c);
  EXPECT_EQ(cache.IndexOfKey(""), -1);
  cache.Remove("c");
  EXPECT_EQ(cache.IndexOfKey("c"), -1);
  cache.Clear();
  EXPECT_EQ(cache.Get("e"), nullptr);
  // Keys compare exactly.
  cache.Put("Key", &a);
  EXPECT_EQ(cache.Get("key"), nullptr);
  TStringCache none(0);
  none.Put("x", &a);
  EXPECT_EQ(none.Get("x"), nullptr);
}

}  // namespace
}  // namespace kel
