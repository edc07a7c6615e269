// The dlg object's commands on the interpreter's text input dialog, with a
// stand-in for the dialog that records what it was shown and answers.
#include <gtest/gtest.h>

#include "fixtures/hex_bytes.h"
#include "fixtures/temp_dir.h"
#include "objects/objects_fixture.h"
#include "platform/false_warnings.h"
#include "text/cp932.h"

namespace kel {
namespace {

using test::Sj;

// Drives the text input dialog from script lines, then checks the dialog class directly.
// DialogScript hooks FakeTextInput into the interpreter, so an \e line ends in the fake's Run,
// which copies the dialog as shown, then overwrites Text with typed and returns confirm. Tests
// therefore set typed and confirm before \e and read shown, the results and TextDialog after it.
// The TextDialog tests need no interpreter: they call Check, the message methods and Sync on a
// dialog of their own.
struct FakeTextInput : ScriptTextInput {
  bool Run(TKelTextDialog& dialog) override {
    shown = dialog;
    ++runs;
    dialog.Text = typed;
    return confirm;
  }
  TKelTextDialog shown;
  int runs = 0;
  std::string typed;  // CP932
  bool confirm = true;
};

struct DialogScript : test::ObjectScript {
  DialogScript() {
    script.SetTextInput(&input);
    Run("\\scp,dlg");
  }
  // input is destroyed before the base class that holds script, so the pointer is taken back while
  // both still exist.
  ~DialogScript() { script.SetTextInput(nullptr); }
  FakeTextInput input;
};

TEST(DialogCommands, SettingsReachTheDialog) {
  DialogScript s;
  for (const char* line :
       {"\\t,\"名前\"", "\\c,\"名前を入力してください。\"", "\\p,\"初期\"", "\\l,16", "\\e"})
    s.Run(Sj(line));
  EXPECT_EQ(s.input.runs, 1);
  EXPECT_EQ(s.input.shown.Title, Sj("名前"));
  EXPECT_EQ(s.input.shown.Prompt, Sj("名前を入力してください。"));
  EXPECT_EQ(s.input.shown.Text, Sj("初期"));
  EXPECT_EQ(s.input.shown.Limit, 16);
  EXPECT_EQ(s.Messages(), std::vector<std::string>{});
  // "i" brings back the values of a fresh dialog.
  s.RunAll({"\\i", "\\e"});
  EXPECT_EQ(s.input.shown.Title, Sj("テキスト入力ダイアログ"));
  EXPECT_EQ(s.input.shown.Prompt, Sj("入力してください。"));
  EXPECT_EQ(s.input.shown.Text, "");
  EXPECT_EQ(s.input.shown.Limit, -1);
}

TEST(DialogCommands, EveryNegativeLimitMeansNone) {
  DialogScript s;
  // The last entry is an expression for -2147483648, the lowest 32-bit value.
  for (const char* limit : {"-1", "-2", "0-2147483647-1"}) {
    s.Run(std::string("\\l,") + limit);
    EXPECT_FALSE(s.script.TextDialog.HasLimit()) << limit;
    EXPECT_EQ(s.script.TextDialog.Check(std::string(5000, 'a')), TKelTextDialog::Verdict::kAccepted)
        << limit;
  }
  // Zero is a real limit, not another way to write none; only values below it switch the check
  // off.
  s.Run("\\l,0");
  EXPECT_TRUE(s.script.TextDialog.HasLimit());
}

TEST(DialogCommands, RunGivesTheTextWhenConfirmedAndYields) {
  DialogScript s;
  s.input.typed = Sj("太郎");
  s.Run("\\e");
  EXPECT_EQ(s.ResultInt(), 1);
  EXPECT_EQ(s.ResultStr(), Sj("太郎"));
  EXPECT_EQ(s.script.TextDialog.Text, Sj("太郎"));
  EXPECT_EQ(s.script.DrawHold, 2);  // no further lines in this tick nor the next
  s.input.confirm = false;
  s.input.typed = "half";
  // Cancelling clears both results, yet the dialog keeps what was typed: the fake writes Text
  // before it returns confirm.
  s.Run("\\e");
  EXPECT_EQ(s.ResultInt(), 0);
  EXPECT_EQ(s.ResultStr(), "");
  EXPECT_EQ(s.script.TextDialog.Text, "half");  // the field's text either way
}

TEST(TextDialog, OkChecksTheLimitFirstThenTheCharacters) {
  TKelTextDialog d;
  struct Case {
    int32_t limit;
    const char* text;  // UTF-8
    TKelTextDialog::Verdict verdict;
  };
  using V = TKelTextDialog::Verdict;
  const std::vector<Case> cases = {
      {-1, "", V::kAccepted},
      {16, "0123456789abcdef", V::kAccepted},
      {16, "0123456789abcdefg", V::kTooLong},
      {16, "0123456789abcde,g", V::kTooLong},  // the limit is checked first
      {4, "日本", V::kAccepted},               // bytes count: 4
      {3, "日本", V::kTooLong},
      {-1, "a\"b", V::kForbidden},
      {-1, "a,b", V::kForbidden},
      {-1, "a{b", V::kForbidden},
      {-1, "a}b", V::kForbidden},
      {-1, "a\\b", V::kForbidden},
      {-1, "a\tb", V::kForbidden},
      {-1, "ソ表能", V::kAccepted},  // second bytes 0x5C are no backslash
      {-1, "ポ", V::kAccepted},      // nor 0x7C a brace... (83 7C)
      {-1, "｛全角｝、。", V::kAccepted},
  };
  // One dialog serves all cases, so the limit is set again each time, -1 included. Texts are
  // converted to CP932 first because Check counts bytes there: two kanji make 4, which fits limit
  // 4 but not 3.
  for (const auto& c : cases) {
    d.SetLimit(c.limit);
    EXPECT_EQ(d.Check(Sj(c.text)), c.verdict) << c.text << " " << c.limit;
  }
  d.SetLimit(16);
  // The double-byte count is half the limit, 16 / 2 = 8. The two messages differ in one character,
  // a full-width ２ here and an ASCII 2 in the refusal, so they can't share a literal.
  EXPECT_EQ(text::Cp932ToUtf8(d.LimitLine()), "最大16文字(２バイト文字は8文字)までです。");
  EXPECT_EQ(text::Cp932ToUtf8(d.RefusalMessage(V::kTooLong)),
            "最大16文字(2バイト文字は8文字)までです。");
  EXPECT_EQ(text::Cp932ToUtf8(d.RefusalMessage(V::kForbidden)), "使用禁止文字が含まれています。");
  EXPECT_EQ(d.RefusalMessage(V::kAccepted), "");
  d.SetLimit(-1);
  EXPECT_EQ(d.LimitLine(), "");
}

TEST(TextDialog, SavedRecordIsPinnedAndReadBack) {
  TKelTextDialog d;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
  d.Title = "T";
  KEL_GCC12_FALSE_WARNING_END
  d.Prompt = "";
  d.Text = Sj("名");
  d.SetLimit(16);
  MemoryStream out;
  RecordWriter w(out);
  Sync(w, std::as_const(d));
  // Each string is a 16-bit little-endian byte count and its CP932 bytes, in the order title,
  // prompt, text; the limit follows as 32 bits, 16 being 10000000.
  EXPECT_EQ(std::string(out.View()), test::HexBytes("0100 54  0000  0200 96bc  10000000"));
  TKelTextDialog back;
  MemoryStream in(out.View());
  RecordReader r(in);
  Sync(r, back);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(back.Title, "T");
  EXPECT_EQ(back.Prompt, "");
  EXPECT_EQ(back.Text, Sj("名"));
  EXPECT_EQ(back.Limit, 16);
  // A stored limit below -1 still means none; a record cut short is refused.
  MemoryStream odd(test::HexBytes("0000 0000 0000 feffffff"));
  RecordReader r2(odd);
  // back still holds 16 from the first read, so the -1 below must come from the stored feffffff,
  // which is -2.
  Sync(r2, back);
  EXPECT_TRUE(r2.Ok());
  EXPECT_EQ(back.Limit, -1);
  // Two empty strings, then one byte of the third string's two-byte length.
  MemoryStream cut(test::HexBytes("0000 0000 05"));
  RecordReader r3(cut);
  Sync(r3, back);
  EXPECT_FALSE(r3.Ok());
}

}  // namespace
}  // namespace kel
