/*
 * Checks two ways of reading an integer from text, and the value stack at its empty and full ends.
 * IntOfText returns the caller's fallback for text it can't read, while IsIntegerLiteral answers
 * yes or no and delivers the number through a pointer. They disagree on purpose-built cases such
 * as "x10", which is 16 for the first and no literal for the second.
 */
#include "script/value_text.h"

#include <gtest/gtest.h>

#include "script/value.h"

namespace kel {
namespace {

// Leading blanks are skipped, but a tab is not. Hexadecimal may fill all 32 bits, so "$FFFFFFFF"
// is -1, whereas decimal 2147483648 is out of range and gives the fallback.
TEST(IntOfText, ReadsDecimalAndHexadecimalForms) {
  struct Case {
    const char* text;
    int32_t want;  // fallback is 77
  } cases[] = {
      {"0", 0},
      {"  7", 7},
      {"7 ", 77},  // nothing may follow the digits
      {"12abc", 77},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 77},
      {"-2147483649", 77},
      {"$1F", 31},
      {"0x10", 16},
      {"0X10", 16},
      {"x10", 16},
      {"Xff", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$100000000", 77},
      {"$", 77},
      {"0x", 77},
      {"", 77},
      {"-", 77},
      {" - 5", 77},
      {"\t5", 77},
  };
  for (const auto& c : cases) EXPECT_EQ(IntOfText(c.text, 77), c.want) << c.text;
}

TEST(IsIntegerLiteral, ClassifiesTokensWithSixtyFourBitRoom) {
  struct Case {
    const char* text;
    bool literal;
    int32_t value;
  } cases[] = {
      {"12", true, 12},
      {"007", true, 7},
      {"$1F", true, 31},
      {"0x10", true, 16},
      {"x10", false, 0},  // a variable name, not hexadecimal
      {"X1", false, 0},
      {"2147483648", true, 0},  // a literal, but too large for 32 bits: 0
      {"9223372036854775807", true, 0},
      {"9223372036854775808", false, 0},
      {"$FFFFFFFFFFFFFFFF", true, 0},
      {"$10000000000000000", false, 0},
      {"-1", true, -1},
      {"1a", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a literal too large for 32 bits passes only if
    // the call really stores 0.
    int32_t v = 99;
    EXPECT_EQ(IsIntegerLiteral(c.text, &v), c.literal) << c.text;
    if (c.literal) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// The steps share one stack and depend on their order: 0 to 63 fill it, the refused 1000 must
// leave 63 on top, and popping past the bottom gives a none value with 0 and empty text.
TEST(ValueStack, IgnoresPushWhenFullAndPopsNothingAsKindFour) {
  TValueStack stack;
  EXPECT_EQ(stack.Pop().ValueKind, kValueNone);
  for (int i = 0; i < TValueStack::kCapacity; ++i) EXPECT_TRUE(stack.Push(MakeIntValue(i)));
  EXPECT_FALSE(stack.Push(MakeIntValue(1000)));
  EXPECT_EQ(stack.Count(), 64);
  TReturnValue top = stack.Pop();
  EXPECT_EQ(top.IntValue, 63);
  EXPECT_EQ(top.TextValue, "63");
  while (stack.Count() > 0) stack.Pop();
  TReturnValue none = stack.Pop();
  EXPECT_EQ(none.ValueKind, kValueNone);
  EXPECT_EQ(none.IntValue, 0);
  EXPECT_EQ(none.TextValue, "");
}

}  // namespace
}  // namespace kel
