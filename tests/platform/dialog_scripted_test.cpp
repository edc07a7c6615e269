#include <gtest/gtest.h>

#include "platform/headless/scripted_dialogs.h"

namespace kel::platform {
namespace {

DialogRequest Question(const std::string& key) {
  DialogRequest r;
  r.key = key;
  r.text = "?";
  r.buttons = {{"Yes", "yes", 1}, {"No", "no", 0}};
  r.closeResult = 0;
  return r;
}

TEST(ScriptedDialogs, AnswersAreUsedInTurnAndTheLastStays) {
  ScriptedDialogs d;
  std::string error;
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

}  // namespace
}  // namespace kel::platform
