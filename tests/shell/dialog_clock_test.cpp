// A modal dialog holds the main loop while the player answers it; that time
// is no game time. A game run whose dialogs take the player three seconds
// (the clock moves on while they are up): the tick after each one counts
// one ordinary tick, so animations do not jump and timed waits do not end
// early.
#include <gtest/gtest.h>

#include <sstream>

#include "fixtures/game_run.h"
#include "script/interpreter.h"
#include "shell/headless_run.h"

namespace kel {
namespace {

constexpr int kTickMs = 40;
constexpr uint64_t kPlayerMs = 3000;

// Scripted answers that take the player kPlayerMs each.
class SlowAnswers : public platform::DialogHost {
 public:
  SlowAnswers(platform::VirtualClock& clock, platform::ScriptedDialogs& answers)
      : clock_(clock), answers_(answers) {}
  int Run(const platform::DialogRequest& request) override {
    ++shown;
    clock_.Advance(kPlayerMs);
    return answers_.Run(request);
  }
  platform::TextInputResult RunTextInput(const platform::TextInputRequest& request) override {
    ++shown;
    clock_.Advance(kPlayerMs);
    return answers_.RunTextInput(request);
  }
  bool Failed() const override { return answers_.Failed(); }
  std::string FailedKey() const override { return answers_.FailedKey(); }
  int shown = 0;

 private:
  platform::VirtualClock& clock_;
  platform::ScriptedDialogs& answers_;
};

TEST(DialogClock, TheTickAfterADialogCountsOneOrdinaryTick) {
  struct Case {
    const char* what;
    const char* script;  // after @@TOP
    bool closeWindow;    // the player closes the window (the close question)
  } cases[] = {
      {"the text input dialog", "\\scp,dlg\n\\e\n\\scp\n\\wait,100000\n", false},
      {"the close question", "\\wait,100000\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir game;
    test::WriteStartupScript(game, std::string("@@TOP\n") + c.script);
    game.Write("GameData/System/Message.Dat", "APPCLOSE_Text=close?\r\n");
    HeadlessMachine m;
    m.dialogs.Add("TextInput", "ok");
    m.dialogs.Add("APPCLOSE_Text", "cancel");
    SlowAnswers slow(m.clock, m.dialogs);
    SessionPlatform p = m.Platform();
    p.dialogs = &slow;
    RunOptions o;
    o.gameDir = game.path();
    o.headless = true;
    o.looseScripts = true;
    o.tickMs = kTickMs;
    std::ostringstream err;
    GameSession session(o, p, err);
    ASSERT_TRUE(session.Start()) << err.str();

    // Every tick counts 40 ms of game time, the one after the dialog too.
    for (int64_t tick = 1; tick <= 6; ++tick) {
      if (c.closeWindow && tick == 3) {
        platform::InputEvent close;
        close.kind = platform::InputEvent::Kind::kCloseRequested;
        m.input.Push(close);
      }
      const int32_t before = session.script().Elapsed;
      m.BeginTick(tick, kTickMs);
      ASSERT_TRUE(session.HandleEvents());
      session.Tick();
      EXPECT_EQ(session.script().Elapsed - before, kTickMs) << "tick " << tick;
    }
    EXPECT_EQ(slow.shown, 1);
    EXPECT_FALSE(m.dialogs.Failed());
    EXPECT_EQ(session.script().WaitState, kWaitTime);
  }
}

}  // namespace
}  // namespace kel
