/*
 * Checks how ScriptedDialogs stands in for a user: answers come from parsed lines or from Add,
 * filed under a dialog's key, and a run takes the next answer for its key. A button dialog returns
 * the chosen button's number, a text input a confirmed flag and a text. Failures stay in the
 * object, so a test runs the dialogs first and then asks Failed, FailedKey or failure.
 */
#include <gtest/gtest.h>

#include "platform/false_warnings.h"
#include "platform/headless/scripted_dialogs.h"

namespace kel::platform {
namespace {

// Closing this dialog gives 0, the same number as "no", so a test that gets 0 has to ask Failed to
// tell an answer from the fallback.
DialogRequest Question(const std::string& key) {
  DialogRequest r;
  r.key = key;
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
  r.text = "?";
  KEL_GCC12_FALSE_WARNING_END
  r.buttons = {{"Yes", "yes", 1}, {"No", "no", 0}};
  r.closeResult = 0;
  return r;
}

TEST(ScriptedDialogs, AnswersAreUsedInTurnAndTheLastStays) {
  ScriptedDialogs d;
  std::string error;
  // Comment lines, blank lines, the carriage return and letter case make no difference, so
  // EXIT_Text has two answers in turn: "no" gives 0, "YES" gives 1, and a third run repeats the 1.
  ASSERT_TRUE(d.Parse("# answers\nEXIT_Text no\r\nexit_text YES\n\nRESET_Text yes\n", &error))
      << error;
  EXPECT_EQ(d.Run(Question("EXIT_Text")), 0);
  EXPECT_EQ(d.Run(Question("EXIT_Text")), 1);
  EXPECT_EQ(d.Run(Question("EXIT_Text")), 1);
  EXPECT_EQ(d.Run(Question("RESET_Text")), 1);
  EXPECT_FALSE(d.Failed());
  EXPECT_EQ(d.transcript().size(), 4u);
}

TEST(ScriptedDialogs, AnUnexpectedDialogFailsTheRunNamingIt) {
  ScriptedDialogs d;
  d.Add("EXIT_Text", "maybe");
  EXPECT_EQ(d.Run(Question("QuickLoad_Text")), 0);  // the close result
  EXPECT_TRUE(d.Failed());
  EXPECT_EQ(d.FailedKey(), "QuickLoad_Text");
  // The first failure is the one reported.
  d.Run(Question("EXIT_Text"));
  EXPECT_EQ(d.FailedKey(), "QuickLoad_Text");

  ScriptedDialogs wrong;
  wrong.Add("EXIT_Text", "maybe");
  wrong.Run(Question("EXIT_Text"));
  EXPECT_EQ(wrong.FailedKey(), "EXIT_Text");
  EXPECT_EQ(wrong.failure(), "the dialog EXIT_Text has no button 'maybe' (yes, no)");
}

TEST(ScriptedDialogs, BadAnswerLinesAreRefused) {
  for (const char* text : {"EXIT_Text", "EXIT_Text yes please"}) {
    ScriptedDialogs d;
    std::string error;
    EXPECT_FALSE(d.Parse(text, &error)) << text;
    EXPECT_EQ(error, "line 1: expected \"KEY ANSWER\"");
  }
}

// The text input: "ok", "cancel" or "text WORDS...", a refused text taking
// the next answer.
TEST(ScriptedDialogs, TextInputAnswers) {
  ScriptedDialogs d;
  std::string error;
  ASSERT_TRUE(
      d.Parse("TextInput text Taro Yamada \r\n"
              "textinput OK\n"
              "TEXTINPUT Cancel\n"
              "TextInput text a,b\n"
              "TextInput text 日本語\n",
              &error))
      << error;
  TextInputRequest r;
  r.key = "TextInput";
  r.text = "before";
  int checks = 0;
  // An empty string accepts the text; anything else is the reason for refusing it.
  r.check = [&](const std::string& t) {
    ++checks;
    return t.find(',') == std::string::npos ? "" : "refused";
  };
  struct Want {
    bool confirmed;
    const char* text;
  };
  // The checks add up as follows: the typed name 1, OK with the unchanged text 2, cancel none,
  // "a,b" refused 3 and its successor 4 within one run, then the last answer repeated 5.
  for (Want w : {Want{true, "Taro Yamada"}, Want{true, "before"}, Want{false, "before"},
                 Want{true, "日本語"}, Want{true, "日本語"}}) {
    const TextInputResult got = d.RunTextInput(r);
    EXPECT_EQ(got.confirmed, w.confirmed) << w.text;
    EXPECT_EQ(got.text, w.text);
  }
  EXPECT_EQ(checks, 5);  // "a,b" was checked and refused along the way
  EXPECT_FALSE(d.Failed());
  EXPECT_EQ(d.transcript()[3], "TextInput text a,b (refused)");

  // A refused last answer would leave the dialog open for ever.
  ScriptedDialogs stuck;
  stuck.Add("TextInput", "text {x}");
  r.check = [](const std::string&) { return std::string("refused"); };
  EXPECT_FALSE(stuck.RunTextInput(r).confirmed);
  EXPECT_TRUE(stuck.Failed());
  EXPECT_EQ(stuck.failure(), "the dialog TextInput refused the last answer: refused");
  ScriptedDialogs none;
  EXPECT_FALSE(none.RunTextInput(r).confirmed);
  EXPECT_EQ(none.FailedKey(), "TextInput");
}

}  // namespace
}  // namespace kel::platform
