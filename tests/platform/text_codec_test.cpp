/*
 * Checks that CP932 bytes become a list of Unicode code points, one for each character, with
 * 0xFFFD standing in for an undecodable byte and the byte after it still read normally.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace kel::platform {
namespace {

TEST(TextCodec, Cp932CodePointsOfEveryKindOfCharacter) {
  struct Case {
    const char* name;
    std::string cp932;
    std::vector<uint32_t> codePoints;
  } cases[] = {
      {"ASCII, the backslash kept", "a\\~", {0x61, 0x5C, 0x7E}},
      {"half-width katakana", "\xB1", {0xFF71}},
      {"double-byte", "\x82\xA0\x8A\xBF", {0x3042, 0x6F22}},  // あ漢
      {"NEC symbol", "\x87\x40", {0x2460}},                   // ①
      {"an undecodable byte", "a\x80\x62", {0x61, 0xFFFD, 0x62}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp932CodePoints(c.cp932), c.codePoints) << c.name;
}

}  // namespace
}  // namespace kel::platform
