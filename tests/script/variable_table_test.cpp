/*
 * Exercises the script variable tables in two ways. The first half works through TKelCalculation,
 * declaring, reading and writing variables by reference text such as "x(1,2)" and then comparing
 * the messages logged. Taking the log also empties it, so each comparison covers just the steps
 * since the last one. The second half saves bare TValue tables to a MemoryStream and loads them
 * back, from whole, cut and inconsistent bytes. In both halves RecordingHooks plays the object
 * services and notes each create, load and delete call.
 */
#include "script/variable_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/hex_bytes.h"
#include "script/calculation.h"
#include "script/value_fixture.h"

namespace kel {
namespace {

using test::TestLog;
using test::HexBytes;
using test::RecordingHooks;
using List = std::vector<std::string>;

// References reach the calculation as code page 932 bytes while this source is UTF-8. Tests that
// pass names to calc directly can skip the conversion because their ASCII names have the same
// bytes in both.
std::string U(std::string_view utf8) { return text::Utf8ToCp932(utf8); }

class Variables : public ::testing::Test {
 protected:
  // Any kind other than a string is declared with the type word "int", so tests of object
  // variables call DeclareVariable themselves to give a real type such as "img".
  bool Declare(std::string_view ref, int table = kTableGlobal, uint8_t kind = kValueInteger,
               int32_t scope = 0, uint16_t flags = kVarAllFlags) {
    return calc.DeclareVariable(U(ref), kind == kValueString ? "str" : "int", flags, table, kind,
                                scope);
  }
  // The success flag is dropped, and a refused read shows up as the untouched default value. Tests
  // that must tell a refusal from a stored 0 call ReadVariable directly.
  TReturnValue Read(std::string_view ref, int32_t scope = 0) {
    TReturnValue v;
    calc.ReadVariable(U(ref), scope, v);
    return v;
  }

  // Declared before calc, which receives it on construction; members are destroyed in reverse
  // order, so the log outlives its user.
  TestLog log;
  TKelCalculation calc{log};
};

TEST_F(Variables, SubscriptsAddressTheLinearIndexLastSubscriptFastest) {
  ASSERT_TRUE(Declare("x(2,3)"));
  const TValueData& x = calc.GlobalVars.Data(calc.GlobalVars.FindVariable("x", 0));
  EXPECT_EQ(x.array->size, 6);
  // Dimensions are kept in reverse: Dims[0] is the last one written, the one whose subscript moves
  // fastest.
  EXPECT_EQ(x.array->Dims[0], 3);
  EXPECT_EQ(x.array->Dims[1], 2);
  // Only the resulting linear index is checked, not each subscript against its own dimension, so
  // row 0 with subscripts 0 to 5 fills all six elements.
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(calc.AssignVariableInt("x(0," + std::to_string(i) + ")", 0, 100 + i));
  // The element is first * 3 + second: x(1,2) gives 1 * 3 + 2 = 5, hence 105. A single subscript
  // is the linear index itself, and no subscript means element 0. x(2,0) gives 6, one past the
  // end, and fails.
  struct Case {
    const char* ref;
    bool ok;
    int32_t value;
  } cases[] = {
      {"x(1,2)", true, 105}, {"x(0,5)", true, 105},   {"x[1,0]", true, 103}, {"x(1)", true, 101},
      {"x", true, 100},      {"x (1, 1)", true, 104}, {"x(2,0)", false, 0},  {"x(-1)", false, 0},
  };
  for (const auto& c : cases) {
    // A new value for each case, so a refused read is compared with the default 0 and not with the
    // previous case's result.
    TReturnValue v;
    EXPECT_EQ(calc.ReadVariable(c.ref, 0, v), c.ok) << c.ref;
    EXPECT_EQ(v.IntValue, c.value) << c.ref;
  }
  EXPECT_EQ(log.Take(),
            (List{"範囲外の配列を読み込もうとしました:x", "範囲外の配列を読み込もうとしました:x"}));
}

// For w(2,3,4,5) the index of w(1,2,3,4) is 1 * 60 + 2 * 20 + 3 * 5 + 4 = 119, the last of 120
// elements.
TEST_F(Variables, FourDimensionsUseTheSameFormulaForReadAndWrite) {
  ASSERT_TRUE(Declare("w(2,3,4,5)"));
  const TValueData& w = calc.GlobalVars.Data(0);
  EXPECT_EQ(w.array->size, 120);
  ASSERT_TRUE(calc.AssignVariableInt("w(1,2,3,4)", 0, 42));
  // Looks at the raw storage, because a write and a read that shared the same wrong formula would
  // still agree with each other.
  EXPECT_EQ(static_cast<const TValueArrayInteger&>(*w.array).Values()[119], 42);
  EXPECT_EQ(Read("w(1,2,3,4)").IntValue, 42);
  // Subscript and dimension expressions are evaluated.
  calc.AssignVariableInt("w(0,0,1+1,2*2)", 0, 7);
  EXPECT_EQ(Read("w(0,0,2,4)").IntValue, 7);
}

TEST_F(Variables, DimensionsBelowOneBecomeOneAndMoreThanFourAreRefused) {
  EXPECT_TRUE(Declare("a(0,-3)"));
  EXPECT_EQ(calc.GlobalVars.Data(0).array->size, 1);
  EXPECT_FALSE(Declare("b(1,1,1,1,1)"));
  EXPECT_EQ(calc.GlobalVars.FindVariable("b", 0), -1);
  // One message for the refused declaration of b; raising the dimensions of a to 1 logged nothing.
  EXPECT_EQ(log.Take(), (List{"計算中エラーが発生しました"}));
  // Five subscripts on a read or a write are refused the same way.
  TReturnValue v;
  EXPECT_FALSE(calc.ReadVariable("a(0,0,0,0,0)", 0, v));
  EXPECT_FALSE(calc.AssignVariableInt("a(0,0,0,0,0)", 0, 1));
  EXPECT_EQ(log.Take(), (List{"計算中エラーが発生しました", "計算中エラーが発生しました"}));
}

// The product must be judged in more than 32 bits: 65536 * 65536 wraps to 0 there and would pass a
// plain limit check.
TEST_F(Variables, AbsurdSizesAreRefusedWithAMessageNotAllocated) {
  const char* refs[] = {"big(65536,65536)",              // 2^32 elements: overflows 32 bits
                        "big(2147483647,2147483647,2)",  // far beyond
                        "big(5000000)"};                 // above the element limit
  for (const char* ref : refs) {
    EXPECT_FALSE(Declare(ref)) << ref;
    EXPECT_EQ(log.Take(), (List{"配列の要素数が大きすぎます:big"})) << ref;
  }
  // A refused declaration must not leave its name behind in the table.
  EXPECT_EQ(calc.GlobalVars.Count(), 0);
  EXPECT_TRUE(Declare("ok(2048,2048)"));  // 4194304 elements: the largest allowed
}

// A local is seen at exactly its own level: l, declared at level 2, is found neither at 1 nor at
// 3. Globals and system variables are seen from the levels tried here. Lookup ignores letter case
// and any subscript, so "G(3)" finds g.
TEST_F(Variables, VisibilityLocalsByLevelThenGlobalsThenSystem) {
  ASSERT_TRUE(Declare("g", kTableGlobal));
  ASSERT_TRUE(Declare("s", kTableSystem));
  ASSERT_TRUE(Declare("l", kTableLocal, kValueInteger, 2));
  struct Case {
    const char* ref;
    int32_t scope;
    int table;
  } cases[] = {
      {"g", 0, kTableGlobal},  {"G(3)", 5, kTableGlobal}, {"s", 1, kTableSystem},
      {"l", 2, kTableLocal},   {"l", 1, kTableNone},      {"l", 3, kTableNone},
      {"none", 0, kTableNone},
  };
  for (const auto& c : cases) EXPECT_EQ(calc.TableOf(c.ref, c.scope), c.table) << c.ref;

  // A name visible in any table cannot be declared again.
  EXPECT_FALSE(Declare("g", kTableLocal, kValueInteger, 2));
  EXPECT_FALSE(Declare("l", kTableGlobal, kValueInteger, 2));
  EXPECT_TRUE(Declare("l", kTableGlobal, kValueInteger, 0));  // the local is not visible at 0
  EXPECT_FALSE(Declare("S", kTableGlobal));
  EXPECT_FALSE(Declare("x", kTableNone));
  // A local hides the global of the same name at its level.
  calc.AssignVariableInt("l", 0, 1);
  calc.AssignVariableInt("l", 2, 2);
  EXPECT_EQ(Read("l", 0).IntValue, 1);
  EXPECT_EQ(Read("l", 2).IntValue, 2);
  // Refusing a name that is already visible, or a declaration into no table, is silent.
  EXPECT_TRUE(log.Take().empty());

  // Removing the level 2 local uncovers the global l, which the same lookup at level 2 now finds.
  calc.DropLocalScopesAbove(1);
  EXPECT_EQ(calc.TableOf("l", 2), kTableGlobal);
}

// The number of a string needs the text to be numeric to its end: "12abc" and "7 " give 0, while
// leading blanks are accepted and "$10" is read as hexadecimal, 16.
TEST_F(Variables, StringsReadWithTheirIntegerReadingAndIntegersWithTheirText) {
  ASSERT_TRUE(Declare("t", kTableGlobal, kValueString));
  ASSERT_TRUE(Declare("n", kTableGlobal, kValueInteger));
  struct Case {
    const char* stored;
    int32_t number;
  } cases[] = {{"12abc", 0}, {"  7", 7}, {"7 ", 0}, {"$10", 16}};
  for (const auto& c : cases) {
    ASSERT_TRUE(calc.AssignVariableStr("t", 0, c.stored));
    TReturnValue v = Read("t");
    EXPECT_EQ(v.ValueKind, kValueString);
    EXPECT_EQ(v.TextValue, c.stored);
    EXPECT_EQ(v.IntValue, c.number) << c.stored;
  }
  // The value takes the variable's kind without conversion of its payload.
  TReturnValue five = MakeIntValue(5);
  ASSERT_TRUE(calc.AssignVariable("t", 0, five));
  EXPECT_EQ(Read("t").TextValue, "5");
  ASSERT_TRUE(calc.AssignVariable("n", 0, five));
  TReturnValue n = Read("n");
  EXPECT_EQ(n.ValueKind, kValueInteger);
  EXPECT_EQ(n.TextValue, "5");
  // The text says 9 and the number 3, so the result shows which of the two an integer variable
  // takes.
  TReturnValue text = MakeStringValue("9");
  text.IntValue = 3;  // a string written into an integer stores its number
  ASSERT_TRUE(calc.AssignVariable("n", 0, text));
  EXPECT_EQ(Read("n").IntValue, 3);
}

// Each variable has a single flag: ro lacks write, wo lacks read, and both lack undeclare, which
// the later deletion depends on.
TEST_F(Variables, LocksAndTheUndeclareFlag) {
  ASSERT_TRUE(Declare("ro", kTableGlobal, kValueInteger, 0, kVarRead));
  ASSERT_TRUE(Declare("wo", kTableGlobal, kValueInteger, 0, kVarWrite));
  TReturnValue v;
  EXPECT_FALSE(calc.AssignVariableInt("ro", 0, 1));
  EXPECT_FALSE(calc.ReadVariable("wo", 0, v));
  EXPECT_EQ(v.ValueKind, kValueNone);
  EXPECT_EQ(log.Take(), (List{"変数に書き込みロックがかかっています:ro",
                              "変数に読み込みロックがかかっています:wo"}));
  // The interpreter's own writes ignore the locks.
  EXPECT_TRUE(calc.GlobalVars.WriteValue("ro", {}, true, MakeIntValue(8), 0));
  EXPECT_TRUE(calc.GlobalVars.ReadValue("wo", {}, true, v, 0));
  // Without the undeclare flag the variable stays, silently; with force it goes.
  EXPECT_FALSE(calc.DeleteVariable("ro", 0));
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(calc.TableOf("ro", 0), kTableGlobal);
  // The last argument forces the removal past the missing flag; the upper-case name still finds
  // ro.
  EXPECT_TRUE(calc.GlobalVars.Undeclare("RO", 0, true));
  EXPECT_EQ(calc.TableOf("ro", 0), kTableNone);
  // Messages are written only while ErrorsOn is set.
  calc.SetErrorsOn(false);
  EXPECT_FALSE(calc.ReadVariable("wo", 0, v));
  EXPECT_FALSE(calc.GlobalVars.ReadValue("nothing", {}, false, v, 0));
  EXPECT_TRUE(log.Take().empty());
  calc.SetErrorsOn(true);
  // Asking the table directly for an undeclared name is reported, unlike the lookup through
  // calc.ReadVariable, which stays silent.
  EXPECT_FALSE(calc.GlobalVars.ReadValue("nothing", {}, false, v, 0));
  EXPECT_EQ(log.Take(), (List{"変数が宣言されていません:nothing"}));
}

TEST_F(Variables, UnknownNamesFailWithoutAMessageInTheByReferenceForms) {
  TReturnValue v;
  EXPECT_FALSE(calc.ReadVariable("nope", 0, v));
  EXPECT_FALSE(calc.AssignVariableInt("nope(1)", 0, 1));
  EXPECT_FALSE(calc.DeleteVariable("nope", 0));
  EXPECT_TRUE(log.Take().empty());
}

// The subscript expression is evaluated and written back in square brackets, so 1+2 becomes [3]. A
// reference with two subscripts is reduced to the bare name.
TEST_F(Variables, VariableRefNamesOneSubscriptOnly) {
  ASSERT_TRUE(Declare("x(4,4)"));
  EXPECT_EQ(calc.VariableRef("x(1+2)", 0), "x[3]");
  EXPECT_EQ(calc.VariableRef("x(1,2)", 0), "x");
  EXPECT_EQ(calc.VariableRef("x", 0), "x");
}

TEST_F(Variables, OwningObjectArraysCreateAndDeleteTheirObjects) {
  RecordingHooks hooks;
  calc.SetObjectHooks(&hooks);
  // The undeclare flag is needed here, or DeleteVariable below would refuse and no delete hook
  // would run.
  ASSERT_TRUE(calc.DeclareVariable("bg(3)", "img", kVarRead | kVarUndeclare, kTableGlobal,
                                   kValueObject, 0));
  // Each element is named after the variable and its linear index, "bg,1" for the second, and the
  // hooks run in index order.
  EXPECT_EQ(hooks.calls, (List{"create:img:bg:bg,0", "create:img:bg:bg,1", "create:img:bg:bg,2"}));
  TReturnValue v;
  ASSERT_TRUE(calc.ReadVariable("bg(1)", 0, v));
  EXPECT_EQ(v.ValueKind, kValueObject);
  EXPECT_EQ(v.TextValue, "bg,1");
  EXPECT_EQ(v.IntValue, 0);
  hooks.calls.clear();
  EXPECT_TRUE(calc.DeleteVariable("bg", 0));
  EXPECT_EQ(hooks.calls, (List{"delete:img:bg:bg,0", "delete:img:bg:bg,1", "delete:img:bg:bg,2"}));
  EXPECT_TRUE(hooks.live.empty());
}

// The hook refuses b,1 both at creation and at deletion. Neither refusal stops the operation: the
// declaration succeeds, and clearing still empties the table after reporting the failed release.
TEST_F(Variables, ObjectHookRefusalsAreReportedAndTheVariableStays) {
  RecordingHooks hooks;
  hooks.refuse = {"b,1"};
  calc.SetObjectHooks(&hooks);
  ASSERT_TRUE(calc.DeclareVariable("b(2)", "img", kVarAllFlags, kTableGlobal, kValueObject, 0));
  EXPECT_EQ(log.Take(), (List{"Objectの生成に失敗しました：b,1"}));
  calc.ClearGameVariables();
  EXPECT_EQ(log.Take(), (List{"Objectの解放に失敗しました：b,1"}));
  EXPECT_EQ(calc.GlobalVars.Count(), 0);
}

TEST_F(Variables, NonOwningArraysAndAbsentHooksMakeNoObjects) {
  RecordingHooks hooks;
  calc.SetObjectHooks(&hooks);
  // The third argument marks the array as non-owning: no hook is called for its elements, and
  // their names start empty. The last four arguments are the dimensions, so this is an array of
  // two.
  ASSERT_TRUE(
      calc.GlobalVars.Declare("ResultBtn", "", true, kVarRead, kValueObject, 0, 1, 1, 1, 2));
  EXPECT_TRUE(hooks.calls.empty());
  TReturnValue v;
  ASSERT_TRUE(calc.ReadVariable("ResultBtn(1)", 0, v));
  EXPECT_EQ(v.TextValue, "");
  calc.ClearGameVariables();
  EXPECT_TRUE(hooks.calls.empty());

  // With no services installed an owning array still names its elements.
  calc.SetObjectHooks(nullptr);
  ASSERT_TRUE(calc.DeclareVariable("sys", "sys", kVarRead, kTableGlobal, kValueObject, 0));
  ASSERT_TRUE(calc.ReadVariable("sys", 0, v));
  EXPECT_EQ(v.TextValue, "sys,0");
  EXPECT_TRUE(log.Take().empty());
  // Writing an object element replaces the name only.
  ASSERT_TRUE(calc.GlobalVars.WriteValue("sys", {}, true, MakeStringValue("other,0"), 0));
  ASSERT_TRUE(calc.ReadVariable("sys", 0, v));
  EXPECT_EQ(v.ValueKind, kValueObject);
  EXPECT_EQ(v.TextValue, "other,0");
}

TEST_F(Variables, ResetClearsGameVariablesAndKeepsSystemOnes) {
  ASSERT_TRUE(Declare("keep", kTableSystem));
  ASSERT_TRUE(Declare("g", kTableGlobal));
  ASSERT_TRUE(Declare("l", kTableLocal, kValueInteger, 1));
  calc.ClearGameVariables();
  EXPECT_EQ(calc.TableOf("keep", 0), kTableSystem);
  EXPECT_EQ(calc.TableOf("g", 0), kTableNone);
  EXPECT_EQ(calc.TableOf("l", 1), kTableNone);
}

TEST_F(Variables, DumpListsEveryElementPerTable) {
  ASSERT_TRUE(Declare("s", kTableSystem, kValueString));
  ASSERT_TRUE(Declare("n(2)", kTableGlobal));
  ASSERT_TRUE(Declare("l", kTableLocal, kValueInteger, 3));
  calc.AssignVariableStr("s", 0, "hi");
  calc.AssignVariableInt("n(1)", 0, -4);
  calc.AssignVariableInt("l", 3, 9);
  // The dump goes system, global, local, and the prefix of a local carries its level, as in l3.
  // Scalars are listed as element 0, and an integer never written shows 0.
  EXPECT_EQ(DumpVariables(calc), "s:s[0]=hi\ng:n[0]=0\ng:n[1]=-4\nl3:l[0]=9\n");
}

// ---- saved form ----

// A table with an integer, a two-element string array at scope 3 with only
// the read flag, and a non-owning object variable.
void FillSample(TValue& t) {
  // ASSERT_TRUE leaves only this helper on failure, and it requires the void return type.
  ASSERT_TRUE(t.Declare("a", "int", false, kVarAllFlags, kValueInteger, 0, 1, 1, 1, 1));
  ASSERT_TRUE(t.Declare("S", "str", false, kVarRead, kValueString, 3, 1, 1, 1, 2));
  ASSERT_TRUE(t.Declare("r", "", true, kVarRead, kValueObject, 0, 1, 1, 1, 1));
  ASSERT_TRUE(t.WriteValue("a", {}, true, MakeIntValue(5), 0));
  // Forced because S is read-only. The empty index means element 0, so the second string stays
  // empty, which the expected bytes rely on.
  ASSERT_TRUE(t.WriteValue("s", {}, true, MakeStringValue("hi"), 3));
}

// Numbers are stored low byte first, and strings as a 16-bit length followed by their bytes. The
// four dimensions come in Dims order, fastest first, then the element count and the elements.
const char* kSampleHex =
    "03000000"                               // count
    "0000 0700 61000000 00 00 0100 61 0000"  // a: scope, flags, hash, kind, non-owning, name, type
    "01000000 01000000 01000000 01000000 01000000 05000000"  // dims, size, 5
    "0300 0100 73000000 01 00 0100 53 0000"  // S (the hash of "s"); only objects keep a type
    "02000000 01000000 01000000 01000000 02000000 0200 6869 0000"  // 2 elements "hi", ""
    "0000 0100 72000000 02 01 0100 72 0000"                        // r: object, non-owning
    "01000000 01000000 01000000 01000000 01000000 0000";           // one empty name

// Compares with fixed bytes, since a round trip alone would miss a format change made alike in
// saving and loading.
TEST(VariableSavedForm, IsWrittenByteForByte) {
  TValue t;
  FillSample(t);
  MemoryStream out;
  t.SaveToStream(out);
  EXPECT_EQ(std::string(out.View()), HexBytes(kSampleHex));
}

TEST(VariableSavedForm, LoadsBackWhatWasSaved) {
  TValue t;
  FillSample(t);
  MemoryStream first;
  t.SaveToStream(first);
  TValue u;
  ASSERT_TRUE(u.Declare("old", "int", false, kVarAllFlags, kValueInteger, 0, 1, 1, 1, 1));
  // Saving left the position at the end. View shows the whole content wherever the position is, so
  // the comparisons need no rewind.
  first.Seek(0);
  ASSERT_TRUE(u.LoadFromStream(first));
  EXPECT_EQ(first.Remaining(), 0u);
  EXPECT_EQ(u.FindVariable("old", 0), -1);  // loading empties the table first
  TReturnValue v;
  ASSERT_TRUE(u.ReadValue("S", ValueIndex::Single(0), false, v, 3));
  EXPECT_EQ(v.TextValue, "hi");
  EXPECT_EQ(u.Data(1).flags, kVarRead);
  MemoryStream second;
  u.SaveToStream(second);
  EXPECT_EQ(second.View(), first.View());
}

// The saved form of a table holding the owning object array bg(2).
std::string SavedObjectTable() {
  RecordingHooks hooks;
  TValue t;
  t.SetObjectHooks(&hooks);
  // EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function that returns a value.
  EXPECT_TRUE(t.Declare("bg", "img", false, kVarRead, kValueObject, 0, 1, 1, 1, 2));
  MemoryStream s;
  t.SaveToStream(s);
  // Detached before the return, so nothing that happens while t is destroyed reaches the hooks.
  t.SetObjectHooks(nullptr);
  return std::string(s.View());
}

TEST(VariableSavedForm, OwningObjectArraysCarryTheirObjectsState) {
  MemoryStream s(SavedObjectTable());
  // Each element's name is followed by the object's own bytes ("Ob").
  EXPECT_NE(s.View().find(HexBytes("0400 62672c30 4f62 0400 62672c31 4f62")),
            std::string_view::npos);

  RecordingHooks other;
  TValue u;
  u.SetObjectHooks(&other);
  s.Seek(0);
  ASSERT_TRUE(u.LoadFromStream(s));
  EXPECT_EQ(other.calls, (List{"load:img:bg,0", "load:img:bg,1"}));  // no create hook
  // The load hook alone brings the objects to life, one for each element.
  EXPECT_EQ(other.live.size(), 2u);
}

TEST(VariableSavedForm, UnknownKindGivesAVariableWithoutArrayAndSavesBack) {
  // Kind 9 is not known, and the record ends after the type name, with no dimensions or elements.
  // The round trip is not identical: the variable is written back with kind 3 and marked
  // non-owning.
  std::string bytes = HexBytes("01000000 0000 0700 61000000 09 00 0100 61 0000");
  MemoryStream in(bytes);
  TValue t;
  ASSERT_TRUE(t.LoadFromStream(in));
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Data(0).array, nullptr);
  EXPECT_EQ(t.Data(0).Name(), "a");
  MemoryStream out;
  t.SaveToStream(out);
  EXPECT_EQ(std::string(out.View()), HexBytes("01000000 0000 0700 61000000 03 01 0100 61 0000"));
}

TEST(VariableSavedForm, DamagedTablesAreRefusedWithoutReadingPastTheEnd) {
  TestLog log;
  const std::string good = HexBytes(kSampleHex);
  // Every truncation fails; the variables read whole before the cut stay.
  for (size_t n = 0; n < good.size(); ++n) {
    // Each cut is a separate copy, so a read past its end cannot land on the remaining good bytes
    // unnoticed.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    MemoryStream in(std::move(cut));
    TValue t;
    t.SetErrorLog(&log);
    EXPECT_FALSE(t.LoadFromStream(in)) << n;
    // The third variable ends with the last byte of the sample, so every cut loses it and at most
    // two can be whole.
    EXPECT_LE(t.Count(), 2) << n;
  }
  // Each case breaks one rule. In the first, the dimensions multiply to 2 but the size says 1.
  // With a dimension of zero the product and size agree, so the dimension itself must be checked.
  // The 4096 strings are within the element limit, but each needs at least a two-byte length and
  // two bytes remain.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"size unequal to the dimensions",
       HexBytes("01000000 0000 0700 61000000 00 00 0100 61 0000"
                "02000000 01000000 01000000 01000000 01000000 05000000")},
      {"dimension of zero", HexBytes("01000000 0000 0700 61000000 00 00 0100 61 0000"
                                     "00000000 01000000 01000000 01000000 00000000")},
      {"size beyond the limit", HexBytes("01000000 0000 0700 61000000 00 00 0100 61 0000"
                                         "00000001 01000000 01000000 01000000 00000001")},
      {"size the stream cannot hold",
       HexBytes("01000000 0000 0700 61000000 01 00 0100 61 0000"
                "00100000 01000000 01000000 01000000 00100000 0000")},
      {"negative count", HexBytes("ffffffff")},
      {"count the stream cannot hold", HexBytes("ffffff7f 0000")},
  };
  for (const auto& c : cases) {
    MemoryStream in(c.bytes);
    TValue t;
    t.SetErrorLog(&log);
    EXPECT_FALSE(t.LoadFromStream(in)) << c.what;
    EXPECT_EQ(t.Count(), 0) << c.what;
  }
  // A log was installed on every table, so its being empty shows that loading is silent, not that
  // messages had nowhere to go.
  EXPECT_TRUE(log.Take().empty());  // loading never reports
}

TEST(VariableSavedForm, AFailedObjectLoadDeletesTheObjectsOfThatVariable) {
  std::string bytes = SavedObjectTable();
  // An object's state is the two bytes "Ob", so the second object is left with one. By then the
  // first has loaded and exists.
  bytes.resize(bytes.size() - 1);  // the second object's state is cut short
  RecordingHooks other;
  TValue u;
  u.SetObjectHooks(&other);
  MemoryStream in(bytes);
  EXPECT_FALSE(u.LoadFromStream(in));
  EXPECT_EQ(u.Count(), 0);
  EXPECT_TRUE(other.live.empty());
  // The object that had loaded is released through the delete hook, although the saved variable
  // has only the read flag; this cleanup does not depend on the undeclare flag.
  EXPECT_EQ(other.calls.back(), "delete:img:bg:bg,0");
}

}  // namespace
}  // namespace kel
