/*
 * Checks the dialogs the shell asks for and how the display pack picks a size and a screen mode.
 * ShellDialogs takes its texts from a message table and hands a request to a dialog host; the
 * hosts here record or script the answer instead of opening a window. The display tests run on a
 * headless display, and the last one joins both halves, since a failed switch to full screen is
 * reported through ShellDialogs.
 */
#include "shell/shell_dialogs.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_dialogs.h"
#include "shell/display_pack.h"

namespace kel {
namespace {

using test::Sj;

// Records what would have been shown.
class RecordingHost : public platform::DialogHost {
 public:
  std::vector<platform::DialogRequest> shown;
  int answer = 0;  // index of the button chosen, -1 to close
  // Turns the chosen index into that button's own result, as the caller sees results and not
  // positions. An index past the last button throws from at().
  int Run(const platform::DialogRequest& r) override {
    shown.push_back(r);
    return answer < 0 ? r.closeResult : r.buttons.at(static_cast<size_t>(answer)).result;
  }
};

TEST(ShellDialogs, TextsDefaultsAndResults) {
  RecordingHost host;
  MessageTable table;
  // In the text %%%app becomes the title and %%%n becomes "\n\r". EXIT_no is left out so that its
  // default label is used.
  table.Load(Sj("EXIT_Text=%%%appを終了しますか？%%%n本当に？\nEXIT_Yes=はい\n"));
  ShellDialogs d(host, table);
  d.SetAppTitle(Sj("テスト"));

  host.answer = 0;
  EXPECT_EQ(d.QuestionByKeys("EXIT_Text", "EXIT_Yes", "EXIT_no"), 1);
  ASSERT_EQ(host.shown.size(), 1u);
  const platform::DialogRequest& q = host.shown[0];
  EXPECT_EQ(q.key, "EXIT_Text");
  EXPECT_EQ(q.caption, "テスト");
  EXPECT_EQ(q.text, "テストを終了しますか？\n\r本当に？");
  EXPECT_EQ(q.buttons[0].label, "はい");
  EXPECT_EQ(q.buttons[1].label, "No");  // missing in the table
  host.answer = -1;
  EXPECT_EQ(d.QuestionByKeys("EXIT_Text", "EXIT_Yes", "EXIT_no"), 0);  // closed: no

  // An empty text shows nothing: a question answers yes, the close question exit.
  EXPECT_EQ(d.QuestionByKeys("RESET_Text", "RESET_Yes", "RESET_no"), 1);
  EXPECT_EQ(d.CloseQuestionByKeys(), ShellDialogs::kCloseExit);
  d.NoticeByKey("NOPE");
  // Still the two requests from the questions above: the three calls since then had no text to
  // show.
  EXPECT_EQ(host.shown.size(), 2u);
}

TEST(ShellDialogs, TheCloseQuestionStartsOnCancel) {
  RecordingHost host;
  MessageTable table;
  table.Load("APPCLOSE_Text=Quit?\nAPPCLOSE_Reset=Title\n");
  ShellDialogs d(host, table);
  // The answer is a button's position, the result what the caller gets: Yes gives 1, Cancel -1,
  // Title 0. Closing the dialog counts as Cancel.
  struct Case {
    int answer, result;
  } cases[] = {{0, 1}, {1, -1}, {2, 0}, {-1, -1}};
  for (const Case& c : cases) {
    host.answer = c.answer;
    EXPECT_EQ(d.CloseQuestionByKeys(), c.result) << c.answer;
  }
  const platform::DialogRequest& r = host.shown.back();
  EXPECT_EQ(r.focusButton, 1);
  EXPECT_EQ(r.buttons[0].label, "Yes");
  EXPECT_EQ(r.buttons[1].label, "Cancel");
  EXPECT_EQ(r.buttons[2].label, "Title");
  EXPECT_EQ(r.buttons[2].answer, "title");
}

TEST(ShellDialogs, AFatalNoticeWithoutATableStillSaysWhatHappened) {
  RecordingHost host;
  MessageTable none;
  ShellDialogs d(host, none);
  // Unlike "NOPE" above, this key has a built-in text, so the notice appears even with an empty
  // table.
  d.NoticeByKey(msg::kFilePackError);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].text, "ゲームデータ（GameData）を開けませんでした。");
  EXPECT_EQ(host.shown[0].buttons.at(0).label, "OK");
}

// Width and height are limited separately and in place: zero or less, or too large, becomes the
// maximum of 1024 or 768. So -5 x 480 ends as 1024 x 480, while 1 x 1 stays.
TEST(DisplayPack, SizesOutsideTheRangeAreLimited) {
  struct Case {
    int w, h, ew, eh;
  } cases[] = {{1280, 1024, 1024, 768}, {800, 600, 800, 600},   {0, 0, 1024, 768},
               {-5, 480, 1024, 480},    {1024, 768, 1024, 768}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    int w = c.w, h = c.h;
    TDirectXPack::LimitSize(w, h);
    EXPECT_EQ(w, c.ew) << c.w;
    EXPECT_EQ(h, c.eh) << c.h;
  }
}

TEST(DisplayPack, FullScreenFallsBackToAWindowWithANotice) {
  platform::HeadlessDisplay display;
  platform::ScriptedDialogs answers;
  answers.Add("FullScreenError", "ok");
  MessageTable table;
  ShellDialogs dialogs(answers, table);
  DisplaySettings s{640, 480, 5, 1};
  // The pack writes the mode it ends up with back into s, which the checks below read.
  TDirectXPack pack(display, s, &dialogs);
  EXPECT_TRUE(pack.ApplyDisplayMode());
  EXPECT_EQ(s.fullScreen, 1);  // 5 reads as 1
  EXPECT_TRUE(display.FullScreen());
  EXPECT_TRUE(pack.ToggleFullScreen());
  EXPECT_TRUE(pack.ToggleFullScreen());  // twice: back where it started
  EXPECT_EQ(s.fullScreen, 1);
  EXPECT_TRUE(answers.transcript().empty());

  // Without full screen the call still succeeds: it opens a window of the same size, clears the
  // setting and shows one notice.
  display.SetFullScreenAvailable(false);
  s.fullScreen = 1;
  EXPECT_TRUE(pack.ApplyDisplayMode());
  EXPECT_EQ(s.fullScreen, 0);
  EXPECT_FALSE(display.FullScreen());
  EXPECT_TRUE(pack.Ready());
  EXPECT_EQ(answers.transcript(), std::vector<std::string>({"FullScreenError ok"}));
  EXPECT_EQ(display.mode().width, 640);
}

}  // namespace
}  // namespace kel
