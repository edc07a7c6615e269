#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/false_warnings.h"
#include "script/calculation.h"
#include "script/value_fixture.h"

namespace kel {
namespace {

using test::TestLog;
using List = std::vector<std::string>;

std::string U(std::string_view utf8) { return text::Utf8ToCp932(utf8); }

const char* const kEval = "計算中エラーが発生しました";
const char* const kBrackets = "カッコが正しく閉じられていません";

// The variables every case sees: x = 5, m = -2147483648, s = "abc",
// arr(3) = 10, 20, 30, i = 1, z(1) = 0, o (object, non-owning) = "bg,0".
void DeclareSample(TKelCalculation& c) {
  auto decl = [&](const char* ref, uint8_t kind) {
    ASSERT_TRUE(c.DeclareVariable(ref, "", kVarAllFlags, kTableGlobal, kind, 0)) << ref;
  };
  decl("x", kValueInteger);
  decl("m", kValueInteger);
  decl("s", kValueString);
  decl("arr(3)", kValueInteger);
  decl("i", kValueInteger);
  decl("z(1)", kValueInteger);
  ASSERT_TRUE(c.GlobalVars.Declare("o", "", true, kVarRead, kValueObject, 0, 1, 1, 1, 1));
  c.AssignVariableInt("x", 0, 5);
  c.AssignVariableInt("m", 0, INT32_MIN);
  c.AssignVariableStr("s", 0, "abc");
  for (int k = 0; k < 3; ++k)
    c.AssignVariableInt("arr(" + std::to_string(k) + ")", 0, 10 * (k + 1));
  c.AssignVariableInt("i", 0, 1);
  c.GlobalVars.WriteValue("o", {}, true, MakeObjectValue("bg,0"), 0);
}

struct Outcome {
  TReturnValue value;
  List messages;
  std::string variables;
};

enum class Mode { kUncached, kCachedFirst, kCachedReplay };

// Evaluates expr on fresh sample variables. kCachedReplay evaluates it once
// beforehand, restores the variables and evaluates it again from the cache.
Outcome EvaluateIn(Mode mode, const std::string& expr, int32_t scope = 0) {
  TestLog log;
  TKelCalculation calc{log};
  calc.SetExpressionCache(mode != Mode::kUncached);
  DeclareSample(calc);
  if (mode == Mode::kCachedReplay) {
    calc.Evaluate(expr, scope);
    calc.ClearGameVariables();
    DeclareSample(calc);
    log.Take();
  }
  Outcome out;
  out.value = calc.Evaluate(expr, scope);
  out.messages = log.Take();
  out.variables = DumpVariables(calc);
  return out;
}

struct Case {
  std::string expr;  // UTF-8
  uint8_t kind;
  int32_t value;
  std::string text;  // UTF-8
  List messages;
};

// Checks each case uncached, compiled into the cache, and replayed from it:
// the same value, the same messages and the same variables every time.
void CheckCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string expr = U(c.expr);
    Outcome first = EvaluateIn(Mode::kUncached, expr);
    EXPECT_EQ(first.value.ValueKind, c.kind) << c.expr;
    EXPECT_EQ(first.value.IntValue, c.value) << c.expr;
    EXPECT_EQ(first.value.TextValue, U(c.text)) << c.expr;
    EXPECT_EQ(first.messages, c.messages) << c.expr;
    for (Mode mode : {Mode::kCachedFirst, Mode::kCachedReplay}) {
      Outcome o = EvaluateIn(mode, expr);
      EXPECT_EQ(o.value.ValueKind, first.value.ValueKind) << c.expr;
      EXPECT_EQ(o.value.IntValue, first.value.IntValue) << c.expr;
      EXPECT_EQ(o.value.TextValue, first.value.TextValue) << c.expr;
      EXPECT_EQ(o.messages, first.messages) << c.expr;
      EXPECT_EQ(o.variables, first.variables) << c.expr;
    }
  }
}

std::string Repeat(const std::string& part, int n, const std::string& sep) {
  std::string out;
  for (int k = 0; k < n; ++k) out += (k ? sep : "") + part;
  return out;
}

TEST(Evaluate, OperatorLevelsAndTheirTexts) {
  CheckCases({
      {"1+2*3", 0, 7, "16", {}},  // "+" joins the texts: "1" and "6"
      {"10-3-2", 0, 5, "5", {}},
      {"(1+2)*3", 0, 9, "9", {}},
      {"(1+2)", 0, 3, "12", {}},
      {"1<<2+1", 0, 8, "8", {}},
      {"6&3|1", 0, 3, "3", {}},
      {"6&3", 0, 2, "63", {}},  // "&" joins the texts too
      {"5|3", 0, 7, "7", {}},
      {"5^3", 0, 6, "6", {}},
      {"1<2==1", 0, 1, "1", {}},
      {"2>1&&3>2", 0, 1, "1", {}},
      {"2&&1", 0, 0, "0", {}},  // only exactly 1 is true
      {"2||1", 0, 1, "1", {}},
      {"2||0", 0, 0, "0", {}},
      {"3>=3", 0, 1, "1", {}},
      {"3<=2", 0, 0, "0", {}},
      {"3!=2", 0, 1, "1", {}},
      {"7/2", 0, 3, "3", {}},
      {"-7/2", 0, -3, "-3", {}},
      {"-7%2", 0, -1, "-1", {}},
      {"5/0", 0, 0, "0", {}},
      {"5%0", 0, 0, "0", {}},
      {"-x", 0, -5, "-5", {}},
      {"--x", 0, 5, "5", {}},  // two unary signs
      {"+x", 0, 5, "5", {}},
      {"2*-3", 0, -6, "-6", {}},
      {"1 2", 0, 12, "12", {}},  // blanks do not separate tokens
      {"1+", 0, 1, "1", {}},     // a missing right operand drops the operator
      {"((((((((((1))))))))))", 0, 1, "1", {}},
  });
}

TEST(Evaluate, ArithmeticWrapsInThirtyTwoBits) {
  CheckCases({
      {"m/-1", 0, INT32_MIN, "-2147483648", {}},
      {"m%-1", 0, 0, "0", {}},
      {"m*-1", 0, INT32_MIN, "-2147483648", {}},
      {"m-1", 0, INT32_MAX, "2147483647", {}},
      {"2147483647+1", 0, INT32_MIN, "21474836471", {}},
      {"-1>>28", 0, 15, "15", {}},  // logical shift
      {"1<<33", 0, 2, "2", {}},     // shift count AND 31
      {"-1<<31", 0, INT32_MIN, "-2147483648", {}},
      {"65536*65536", 0, 0, "0", {}},
  });
}

TEST(Evaluate, TheLeftOperandChoosesKindAndComparison) {
  CheckCases({
      {"x+\"px\"", 0, 5, "5px", {}},
      {"\"px\"+x", 1, 5, "px5", {}},
      {"x+1", 0, 6, "51", {}},
      {"x-1", 0, 4, "4", {}},
      {"\"12\"*2", 1, 24, "24", {}},
      {"\"a\"+\"b\"", 1, 0, "ab", {}},
      {"\"B\"==\"b\"", 0, 1, "1", {}},
      {"\"10\">\"9\"", 0, 0, "0", {}},
      {"10>9", 0, 1, "1", {}},
      {"1==\"01\"", 0, 1, "1", {}},
      {"\"01\"==1", 0, 0, "0", {}},
      {"s<\"abd\"", 0, 1, "1", {}},
      {"s==\"ABC\"", 0, 1, "1", {}},
      {"\"_\"<\"a\"", 0, 1, "1", {}},  // letters fold to lower case
      {"o==\"BG,0\"", 0, 1, "1", {}},
      {"o", 2, 0, "bg,0", {}},
      {"\"表\"+1", 1, 1, "表1", {}},  // a trail byte 0x5C stays inside its character
      // "ア" is 0x83 0x41 and "ャ" 0x83 0x61: second bytes are not letters to fold.
      {"\"ア\"==\"ャ\"", 0, 0, "0", {}},
      {"\"ア\"<\"ャ\"", 0, 1, "1", {}},
      {"\"アB\"==\"アb\"", 0, 1, "1", {}},
      {"\"x;y\"", 1, 0, "x;y", {}},
      {"\"1\"&&1", 4, 0, "", {kEval}},  // logic needs integers
  });
}

TEST(Evaluate, LiteralsAndVariableOperands) {
  CheckCases({
      {"$1F", 0, 31, "$1F", {}},
      {"0x10", 0, 16, "0x10", {}},
      {"007", 0, 7, "007", {}},
      {"2147483648", 0, 0, "2147483648", {}},  // a literal, too large: 0
      {"arr(1)", 0, 20, "20", {}},
      {"arr[2]", 0, 30, "30", {}},
      {"arr(i+1)", 0, 30, "30", {}},
      {"arr(3)",
       4,
       0,
       "",
       {"範囲外の配列を読み込もうとしました:arr", "未定義の変数：arr(3)", kEval}},
      {"x10", 4, 0, "", {"未定義の変数：x10", kEval}},
      {"a b", 4, 0, "", {"未定義の変数：ab", kEval}},
      {"!x", 4, 0, "", {"未定義の変数：!", kEval}},
      // R is resolved before L.
      {"a+b", 4, 0, "", {"未定義の変数：b", "未定義の変数：a", kEval}},
      {"", 4, 0, "", {}},
      {" ", 4, 0, "", {kEval}},
      {"a;b", 4, 0, "", {kEval}},  // two items left on the stack
  });
}

TEST(Evaluate, AssignmentAndItsFailures) {
  CheckCases({
      {"x=3", 0, 1, "1", {}},
      {"arr(0)=x*2", 0, 1, "1", {}},
      {"s=x", 0, 1, "1", {}},
      {"1=2", 4, 0, "", {kEval}},
      {"\"a\"=2", 4, 0, "", {kEval}},
      {"nope=2", 4, 0, "", {kEval}},  // no table holds it: no variable message
      {"x=nope", 4, 0, "", {"未定義の変数：nope", kEval}},
      {"o=o", 4, 0, "", {"変数に書き込みロックがかかっています:o", kEval}},
  });
  TestLog log;
  TKelCalculation calc{log};
  DeclareSample(calc);
  calc.Evaluate("s=x", 0);
  TReturnValue s;
  ASSERT_TRUE(calc.ReadVariable("s", 0, s));
  EXPECT_EQ(s.TextValue, "5");
  calc.Evaluate("x=3", 0);
  EXPECT_EQ(calc.EvaluateInt("x", 0), 3);
  calc.Evaluate("x=nope", 0);
  EXPECT_EQ(calc.EvaluateInt("x", 0), 3);  // a failed right side stores nothing
}

TEST(Evaluate, MessagesForBracketsAndWhileErrorsAreOff) {
  CheckCases({
      {"(1+2", 0, 3, "12", {kBrackets}},
      {"\"abc", 1, 0, "abc", {kBrackets}},
      {"1)+2", 4, 0, "", {kBrackets, "未定義の変数：1)+2", kEval}},
  });
  TestLog log;
  TKelCalculation calc{log};
  calc.SetErrorsOn(false);
  for (bool cached : {false, true}) {
    calc.SetExpressionCache(cached);
    for (const char* expr : {"(1+2", "!x", "nope++", "1=2", "a(1,2,3,4,5)"}) calc.Evaluate(expr, 0);
    calc.Evaluate("(1+2", 0);  // a replay respects the switch too
  }
  EXPECT_TRUE(log.Take().empty());
  EXPECT_FALSE(log.Flag());
}

TEST(Evaluate, IncrementsHappenWhileTokenizing) {
  struct Case {
    const char* expr;
    int32_t value;
    int32_t after;  // x afterwards, x starting at 3
  } cases[] = {
      {"x++", 4, 4},   {"++x", 3, 3},     {"x--", 2, 2},
      {"--x", 3, 3},   {"x++ + x", 8, 4},  // both operands read the new value
      {"x++++", 5, 5},                     // each "++" changes the token just closed
      {"(x)++", 4, 4}, {"(x++)*2", 8, 4},
  };
  for (const auto& c : cases) {
    for (bool cached : {false, true}) {
      TestLog log;
      TKelCalculation calc{log};
      calc.SetExpressionCache(cached);
      DeclareSample(calc);
      for (int round = 0; round < 2; ++round) {  // the second round replays
        calc.AssignVariableInt("x", 0, 3);
        EXPECT_EQ(calc.EvaluateInt(c.expr, 0), c.value) << c.expr;
        EXPECT_EQ(calc.EvaluateInt("x", 0), c.after) << c.expr;
      }
      EXPECT_TRUE(log.Take().empty()) << c.expr;
    }
  }
}

TEST(Evaluate, SideEffectsKeepTheirOrderAcrossNestingLevels) {
  // Groups are converted level by level ("*" before "+"), then the stack
  // resolves the right operand before the left.
  const std::string q = "未定義の変数：q", r = "未定義の変数：r", p = "未定義の変数：p";
  CheckCases({
      {"(p++)+(q++)*(r++)", 4, 0, "", {q, kEval, r, kEval, p, kEval, r, q, kEval}},
      {"y++", 4, 0, "", {"未定義の変数：y", kEval, "未定義の変数：y", kEval}},
  });
}

TEST(Evaluate, FixedCapacitiesAreRefusedWithTheEvaluationError) {
  const std::string ones17 = Repeat("1", 17, "+");  // 33 tokens
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a literal put before a std::string
  const std::string group9 = "(" + Repeat("1", 9, "+") + ")";
  KEL_GCC12_FALSE_WARNING_END
  CheckCases({
      {ones17, 0, 17, std::string(17, '1'), {}},
      {Repeat("1", 18, "+"), 4, 0, "", {kEval}},   // 35 tokens at one level
      {group9 + "+" + group9, 4, 0, "", {kEval}},  // 35 postfix items
      {Repeat("1", 16, "+") + "+" + "(1)", 0, 17, std::string(17, '1'), {}},
      {std::string(40, '(') + "1" + std::string(40, ')'), 4, 0, "", {kEval}},  // nesting
      {"arr(0,0,0,0,0)", 4, 0, "", {kEval, "未定義の変数：arr(0,0,0,0,0)", kEval}},
  });
}

// Joining texts ("+" and "&") stops at kMaxTextBytes with a script error:
// "s=s+s" in a loop ends in a message, not in an exhausted machine.
TEST(Evaluate, JoinedTextsStopAtTheLengthLimit) {
  const std::string half(kMaxTextBytes / 2, 'a');
  struct {
    const char* expr;
    size_t length;  // of the result; 0: refused
  } cases[] = {
      {"h+h", kMaxTextBytes},
      {"h&h", kMaxTextBytes},
      {"h+h+\"x\"", 0},
      {"\"x\"&h&h", 0},
      {"h=h+h+1", 0},  // nothing is assigned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    TestLog log;
    TKelCalculation calc{log};
    ASSERT_TRUE(calc.DeclareVariable("h", "", kVarAllFlags, kTableGlobal, kValueString, 0));
    calc.AssignVariableStr("h", 0, half);
    const TReturnValue v = calc.Evaluate(c.expr, 0);
    if (c.length) {
      EXPECT_EQ(v.TextValue.size(), c.length);
      EXPECT_EQ(log.Take(), List{});
    } else {
      EXPECT_TRUE(v.IsNone());
      EXPECT_EQ(log.Take(),
                (List{text::Cp932ToUtf8(TextTooLongMessage(kMaxTextBytes + 1)), kEval}));
    }
    TReturnValue h;
    calc.ReadVariable("h", 0, h);
    EXPECT_EQ(h.TextValue.size(), half.size());
  }
}

TEST(Evaluate, NestedEvaluationsAreBounded) {
  TestLog log;
  TKelCalculation calc{log};
  DeclareSample(calc);
  auto nest = [](int n) {
    std::string e = "0";
    for (int k = 0; k < n; ++k) e = "z(" + e + ")";
    return e;
  };
  EXPECT_EQ(calc.Evaluate(nest(20), 0).ValueKind, kValueInteger);
  EXPECT_TRUE(log.Take().empty());
  // Too deep: the innermost evaluation fails (its subscript counts as 0).
  TReturnValue v = calc.Evaluate(nest(200), 0);
  EXPECT_EQ(v.ValueKind, kValueInteger);
  EXPECT_EQ(log.Take(), (List{kEval}));
}

TEST(Evaluate, NestedIncrementsCannotMultiplyWorkWithoutBound) {
  // Each "++" evaluates its token twice, so this would take 3^20 steps.
  std::string e = "x";
  for (int k = 0; k < 20; ++k) e = "(" + e + ")++";
  for (bool cached : {false, true}) {
    TestLog log;
    TKelCalculation calc{log};
    calc.SetExpressionCache(cached);
    DeclareSample(calc);
    calc.Evaluate(e, 0);
    List messages = log.Take();
    ASSERT_FALSE(messages.empty());
    EXPECT_LT(messages.size(), 50u);
    EXPECT_EQ(messages.back(), kEval);
    // The next expression has its own budget.
    EXPECT_EQ(calc.EvaluateInt("x+1", 0), calc.EvaluateInt("x", 0) + 1);
  }
}

TEST(Evaluate, ResolveOperandAppliesTheOperandRulesToOneToken) {
  TestLog log;
  TKelCalculation calc{log};
  DeclareSample(calc);
  struct Case {
    const char* token;
    uint8_t kind;
    int32_t value;
    const char* text;
  } cases[] = {
      {"\"12\"x", 1, 12, "12"}, {"007", 0, 7, "007"}, {"arr(2)", 0, 30, "30"},
      {"x", 0, 5, "5"},         {"", 3, 0, ""},
  };
  for (const auto& c : cases) {
    TReturnValue v = calc.ResolveOperand(c.token, 0);
    EXPECT_EQ(v.ValueKind, c.kind) << c.token;
    EXPECT_EQ(v.IntValue, c.value) << c.token;
    EXPECT_EQ(v.TextValue, c.text) << c.token;
  }
  EXPECT_TRUE(log.Take().empty());
}

TEST(ExpressionCache, StaysCorrectWhenFullDuringNestedEvaluations) {
  TestLog log;
  TKelCalculation calc{log};
  DeclareSample(calc);
  // Fill the cache with distinct texts, then evaluate expressions whose
  // subscripts are new texts while the outer program runs from the cache.
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 9000; ++k) {
      std::string sub = std::to_string(k % 3) + "+0*" + std::to_string(k);
      ASSERT_EQ(calc.EvaluateInt("arr(" + sub + ")", 0), 10 * (k % 3 + 1)) << k;
    }
  }
  EXPECT_TRUE(log.Take().empty());
}

TEST(ExpressionCache, SeesDeclarationsMadeBetweenEvaluations) {
  TestLog log;
  TKelCalculation calc{log};
  EXPECT_EQ(calc.Evaluate("v+1", 0).ValueKind, kValueNone);
  log.Take();
  ASSERT_TRUE(calc.DeclareVariable("v", "int", kVarAllFlags, kTableLocal, kValueInteger, 2));
  calc.AssignVariableInt("v", 2, 4);
  EXPECT_EQ(calc.EvaluateInt("v+1", 2), 5);
  EXPECT_EQ(calc.Evaluate("v+1", 1).ValueKind, kValueNone);  // another level
  log.Take();
  calc.DropLocalScopesAbove(1);
  ASSERT_TRUE(calc.DeclareVariable("v", "int", kVarAllFlags, kTableGlobal, kValueInteger, 0));
  calc.AssignVariableInt("v", 0, 9);
  EXPECT_EQ(calc.EvaluateInt("v+1", 2), 10);
  EXPECT_TRUE(log.Take().empty());
}

}  // namespace
}  // namespace kel
