#include <gtest/gtest.h>

#include <climits>

#include "objects/math_functions.h"
#include "objects/objects_fixture.h"
#include "script/random_table.h"

namespace kel {
namespace {

// Runs one math command text ("\sin,256,100") on the math object and
// answers ResultInt.
int32_t RunMath(test::ObjectScript& s, std::string_view command) {
  s.Run("\\cal,ResultInt=-12345");
  s.Run(command);
  EXPECT_EQ(s.Messages(), std::vector<std::string>{}) << command;
  return s.ResultInt();
}

// An interpreter whose scope holds the math object.
struct MathScript : test::ObjectScript {
  MathScript() { Run("\\scp,math"); }
};

TEST(MathCommands, Results) {
  MathScript host;
  const std::pair<const char*, int32_t> cases[] = {
      {"\\sin,256,100", 100},   {"\\sin,0,100", 0},
      {"\\sin,128,1000", 707},  {"\\sin,768,100", -100},
      {"\\sin,1280,100", 100},  {"\\cos,0,100", -100},
      {"\\cos,256,100", 0},     {"\\cos,512,100", 100},
      {"\\tan,0,100", 0},       {"\\tan,45,100", 26},
      {"\\tan,180,1000", 1557}, {"\\atan,1,0", 360},
      {"\\atan,0,1", 90},       {"\\atan,-1,0", 180},
      {"\\atan,0,-1", 270},     {"\\atan,100,100", 45},
      {"\\atan,-100,100", 135}, {"\\atan,-100,-100", 225},
      {"\\atan,100,-100", 315}, {"\\atan,1000,577", 30},
      {"\\sqr,7", 49},          {"\\sqr,65536", 0},
      {"\\sqr,-3", 9},          {"\\sqrt,49", 7},
      {"\\sqrt,2", 1},          {"\\sqrt,-4", 0},
      {"\\pow,2,10", 1024},     {"\\pow,2,31", 0},
      {"\\pow,-2,31", INT_MIN}, {"\\pow,2,-1", 0},
      {"\\pow,0,-1", 0},        {"\\pow,5,0", 1},
      {"\\abs,-5", 5},          {"\\abs,0-2147483647-1", INT_MIN},
      {"\\min,5,3,9,1", 1},     {"\\max,5,3,9,1", 9},
      {"\\max,7", 7},           {"\\min,-1,0", -1},
      {"\\MIN,4,2", 2},
  };
  for (const auto& [command, expected] : cases)
    EXPECT_EQ(RunMath(host, command), expected) << command;
}

TEST(MathCommands, RoundingIsHalfToEven) {
  const std::pair<long double, int32_t> cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {-2.5L, -2},
      {2.4999L, 2},
      {2.5001L, 3},
      {2147483647.0L, INT_MAX},
      {2147483648.0L, 0},
      {-2147483648.0L, INT_MIN},
      {-2147483649.0L, 0},
  };
  for (const auto& [x, r] : cases) EXPECT_EQ(RoundHalfEven(x), r) << static_cast<double>(x);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()), 0);
}

// Faults: a negative angle or one near the 32-bit limit indexes inside the
// table, with a non-negative remainder computed without overflow.
TEST(MathCommands, AnglesOutsideOneTurnWrapIntoTheTable) {
  const struct {
    int32_t a;
    int index;
  } cases[] = {{-1, 1023},      {-256, 768},          {-1024, 0},           {INT_MIN, 0},
               {INT_MAX, 1023}, {INT_MAX - 255, 768}, {1024 * 5 + 256, 256}};
  for (const auto& c : cases) {
    EXPECT_EQ(MathSin(c.a, 1000), RoundHalfEven(SineTableEntry(c.index) * 1000.0L)) << c.a;
  }
  // cos reads 768 steps ahead: INT_MAX + 768 must not overflow.
  EXPECT_EQ(MathCos(INT_MAX, 1000), RoundHalfEven(SineTableEntry(767) * 1000.0L));
  EXPECT_EQ(MathCos(INT_MIN, 1000), -1000);
  EXPECT_EQ(MathSin(256, INT_MIN), INT_MIN);
  EXPECT_EQ(MathSin(768, INT_MIN), 0);  // 2^31 is not a 32-bit integer
}

// Faults: equal sizes give 45 degrees (the index would be 1024, one past the
// table), (0, 0) gives 0 and large coordinates do not overflow.
TEST(MathCommands, DirectionAtEqualSizesOriginAndLimits) {
  const struct {
    int32_t x, y, steps;
  } cases[] = {
      {0, 0, 0},
      {5, 5, 128},
      {-5, 5, 384},
      {-5, -5, 640},
      {5, -5, 896},
      {INT_MAX, INT_MAX, 128},
      {INT_MIN, INT_MIN, 640},
      // Entry 0 of the arc-tangent table is 1 (the range of step 1 starts at
      // the bound of step 0), so directions along an axis are one step past it.
      {INT_MIN, 0, 513},
      {0, INT_MIN, 767},
      {INT_MAX, INT_MIN, 896},  // |y| is one larger than x
      {INT_MAX, 1, 1},
      {1, 0, 1023},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectionSteps(c.x, c.y), c.steps) << c.x << "," << c.y;
  for (int q = 0; q < 1024; ++q) {
    EXPECT_GE(ArcTangentEntry(q), 0);
    EXPECT_LE(ArcTangentEntry(q), 128);
    if (q > 0) {
      EXPECT_GE(ArcTangentEntry(q), ArcTangentEntry(q - 1)) << q;
    }
  }
  EXPECT_EQ(ArcTangentEntry(1023), 128);
}

TEST(MathCommands, RandomSequenceOfAFreshTable) {
  MathScript host;  // a fresh engine: the generated table, cursor 0
  EXPECT_EQ(host.context.random.At(0), 0);
  EXPECT_EQ(host.context.random.At(1), 67387906);
  EXPECT_EQ(host.context.random.At(1023), 520044031);
  // The first draw takes entry 1, then 2, ...
  EXPECT_EQ(RunMath(host, "\\rnd,6"), 4);    // 67387906 mod 6
  EXPECT_EQ(RunMath(host, "\\rnd,-6"), -1);  // 1849087502 mod 6 - 3
  EXPECT_EQ(RunMath(host, "\\rnd,0"), 0);    // entry 3, still drawn
  EXPECT_EQ(host.context.random.Cursor(), 3);
  EXPECT_EQ(RunMath(host, "\\rnd"), 586093958 % 16777215);
  host.context.random.SetCursor(1023);
  EXPECT_EQ(RunMath(host, "\\rnd,1000"), 0);  // wraps to entry 0
  EXPECT_EQ(RunMath(host, "\\rnd,0-2147483647-1"), 67387906 - 1073741824);
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = RunMath(host, "\\rnd,-6");
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 2);
  }
}

TEST(RandomTable, ReplacedByTheBytesItHolds) {
  RandomTable t;
  std::vector<uint8_t> bytes(4096 + 8, 0);
  bytes[0] = 0x78;
  bytes[1] = 0x56;
  bytes[2] = 0x34;
  bytes[3] = 0x12;
  bytes[4092] = 0xFF;
  bytes[4093] = 0xFF;
  bytes[4094] = 0xFF;
  bytes[4095] = 0xFF;
  t.Next();
  MemoryStream file(bytes);
  t.Replace(file);
  EXPECT_EQ(t.Cursor(), 0);
  EXPECT_EQ(t.At(0), 0x12345678);
  EXPECT_EQ(t.At(1023), -1);
  // A short file replaces only its whole values.
  RandomTable shortOne;
  MemoryStream shortFile(std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0});
  shortOne.Replace(shortFile);
  EXPECT_EQ(shortOne.At(0), 1);
  EXPECT_EQ(shortOne.At(1), 67387906);
}

TEST(MathCommands, UnknownLettersAreUndefinedOncePerScopedObject) {
  test::ObjectScript s;
  s.Run("\\scp,math,math");
  s.Run("\\rand,5");
  const std::string undefined = "未定義の命令：\\rand,5";
  EXPECT_EQ(s.Messages(), (std::vector<std::string>{undefined, undefined, "[位置]:EOF"}));
}

}  // namespace
}  // namespace kel
