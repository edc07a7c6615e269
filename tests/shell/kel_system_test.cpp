/*
 * Runs TKelSystem tick by tick against fakes and checks which state it goes to, what it shows and
 * what it asks of the script. A test sets up parts_, settings_ and the scripted answers, calls
 * Start, queues requests in the fake script and then calls Tick, which moves the clock one frame.
 * The fakes count their calls or keep the values they were given, and the checks read those.
 * Input, dialogs, the display pack and the error log are the real classes on headless platform
 * parts. A request usually takes two ticks: one enters the new state and the next does that
 * state's work.
 */
#include "shell/kel_system.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_dialogs.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "script/error_log.h"
#include "shell/display_pack.h"
#include "shell/input.h"
#include "shell/shell_dialogs.h"
#include "text/cp932.h"

namespace kel {
namespace {

// Stands in for the script and keeps the last values the system passed in. A request taken from
// the queue stays readable until the next Step, so the system can ask for it after the step is
// done.
class FakeScript : public ShellScript {
 public:
  std::deque<int> requests;  // left by the coming Steps, one each
  std::function<void()> duringStep;
  int request = 0, steps = 0, draws = 0, resets = 0, holds = 0, stops = 0, lastElapsed = 0;
  bool lastInput = false, fast = false, movie = false, binding = false;
  std::string started, motion;
  std::vector<int> runModes;

  void Step(int elapsed, bool input) override {
    ++steps;
    lastElapsed = elapsed;
    lastInput = input;
    // Cleared first, so that with an empty queue an old request is not answered a second time.
    request = 0;
    if (!requests.empty()) {
      request = requests.front();
      requests.pop_front();
    }
    // Runs inside the step, which lets a test report a script error in the middle of a tick.
    if (duringStep) duringStep();
  }
  void DrawFrame(bool, bool) override { ++draws; }
  int Request() override { return movie ? 0 : request; }
  bool FastMode() override { return fast; }
  bool MoviePlaying() override { return movie; }
  void StopModes() override { ++stops; }
  void StartGame(std::string_view file) override { started = file; }
  void ResetGame() override { ++resets; }
  void HoldClock() override { ++holds; }
  bool BindingFired() override { return binding; }
  void SetPendingCursorMotion(std::string_view m) override { motion = m; }
  void StartRunMode(int mode) override { runModes.push_back(mode); }
};

// Counts composed frames apart from targets shown as they are, so a test can tell which way a
// state draws. The result can be set to act out a lost display.
class FakePresenter : public ScreenPresenter {
 public:
  int frames = 0, fullFrames = 0, targets = 0, overlays = 0;
  platform::PresentResult result = platform::PresentResult::kShown;
  platform::PresentResult Present(bool full, FrameOverlay* overlay) override {
    ++frames;
    fullFrames += full;
    // Frames with an overlay are the error screen's; play passes none.
    overlays += overlay != nullptr;
    return result;
  }
  platform::PresentResult PresentTarget(bool) override {
    ++targets;
    return result;
  }
};

// Draws nothing: only the fact that an overlay is passed to Present matters.
class FakeOverlay : public FrameOverlay {
 public:
  void Draw(uint32_t*, int, int, int) override {}
};

// Answers polls from a queue. A 0, also given when the queue is empty, keeps the screen open; in
// these tests a 1 ends it.
class FakeScreen : public SystemScreen {
 public:
  std::deque<int> results;
  int opens = 0, polls = 0, draws = 0, closes = 0, resets = 0;
  void OpenScreen() override { ++opens; }
  int PollScreen(int) override {
    ++polls;
    if (results.empty()) return 0;
    int r = results.front();
    results.pop_front();
    return r;
  }
  void DrawScreen() override { ++draws; }
  void CloseScreen() override { ++closes; }
  void ResetScreen() override { ++resets; }
};

// A modal screen the player spends ms in (the clock moves on meanwhile).
class FakeModal : public ModalScreen {
 public:
  FakeModal(platform::VirtualClock& clock, uint64_t ms) : clock_(clock), ms_(ms) {}
  void RunModal(int) override {
    ++runs;
    clock_.Advance(ms_);
  }
  int runs = 0;

 private:
  // A reference to the test's own clock, so the time spent in RunModal also passes for the system
  // that called it.
  platform::VirtualClock& clock_;
  uint64_t ms_;
};

// Exists looks only at the names a test puts in files; Save records the name but does not add it
// there, so a saved game does not turn up by itself.
class FakeSaves : public GameSaves {
 public:
  std::vector<std::string> files, loaded, saved;
  bool Exists(std::string_view f) override {
    return std::find(files.begin(), files.end(), f) != files.end();
  }
  bool Save(std::string_view f) override {
    saved.emplace_back(f);
    return true;
  }
  bool Load(std::string_view f) override {
    loaded.emplace_back(f);
    return true;
  }
  void Remove(std::string_view) override {}
};

// Holds the system and all it is built on. system_ is declared last, so it is destroyed before the
// parts it was given pointers to.
class SystemTest : public testing::Test {
 protected:
  SystemTest()
      : input_(clock_, source_, &display_),
        dialogs_(answers_, table_),
        pack_(display_, displaySettings_, &dialogs_) {
    table_.Load(
        "EXIT_Text=exit?\nRESET_Text=reset?\nAPPCLOSE_Text=close?\nQuickLoad_Text=load?\n"
        "SelectLoad_Text=select?\n");
    // The menu, save, load, backlog and editor screens are not filled in here; a test that needs
    // one sets its fake before calling Start.
    parts_.script = &script_;
    parts_.presenter = &presenter_;
    parts_.input = &input_;
    parts_.dialogs = &dialogs_;
    parts_.display = &pack_;
    parts_.errorScreen = &overlay_;
    parts_.log = &log_;
    parts_.saves = &saves_;
  }
  // May be called more than once in a test. The system is new then, but the fakes, the display and
  // the log keep their counts and state.
  TKelSystem& Start() {
    system_ = std::make_unique<TKelSystem>(clock_, parts_, settings_);
    system_->StartScript("Startup.s");
    return *system_;
  }
  int Tick() {
    // 25 ms is one frame at the default limit of 40, so the tick is due on the dot.
    clock_.Advance(25);
    // Gives the state after the tick, or 0 when no tick was run.
    return system_->Tick();
  }

  ErrorLog log_;  // in memory
  platform::VirtualClock clock_{10000};
  platform::ScriptedInput source_;
  platform::HeadlessDisplay display_;
  platform::ScriptedDialogs answers_;
  MessageTable table_;
  TInput input_;
  ShellDialogs dialogs_;
  DisplaySettings displaySettings_;
  TDirectXPack pack_;
  FakeScript script_;
  FakePresenter presenter_;
  FakeOverlay overlay_;
  FakeSaves saves_;
  SystemParts parts_;
  SystemSettings settings_;
  std::unique_ptr<TKelSystem> system_;
};

TEST_F(SystemTest, StartingRunsTheStartScriptInThePlayState) {
  TKelSystem& s = Start();
  EXPECT_EQ(script_.started, "Startup.s");
  EXPECT_EQ(s.state(), kStatePlay);
  EXPECT_TRUE(pack_.Ready());
  EXPECT_EQ(display_.mode().width, 800);
  EXPECT_EQ(Tick(), kStatePlay);
  EXPECT_EQ(script_.steps, 1);
  EXPECT_TRUE(script_.lastInput);
  EXPECT_EQ(script_.lastElapsed, 25);
  EXPECT_EQ(script_.draws, 1);
  EXPECT_EQ(presenter_.frames, 1);
  EXPECT_EQ(s.tickCounter(), 1);
  // Not due yet: no tick at all.
  EXPECT_EQ(s.Tick(), 0);
  EXPECT_EQ(script_.steps, 1);
}

TEST_F(SystemTest, RequestsChooseTheNextState) {
  struct Case {
    int request, state, parameter;
  } cases[] = {
      {kRequestNone, kStatePlay, 0},
      {kRequestExit, kStateExit, 0},
      {kRequestExitAsk, kStateExitConfirm, 0},
      {kRequestMenu, kStateMenu, 0},
      {kRequestBacklog, kStateBacklog, 0},
      {kRequestScreenMode, kStatePlay, 0},
      {kRequestTextEditor, kStateTextEditor, 0},
      {kRequestView, kStateView, 0},
      {kRequestResetAsk, kStateResetConfirm, 0},
      {kRequestSave, kStateSaveScreen, 0},
      {kRequestLoad, kStateLoadScreen, 0},
      {kRequestConfig, kStateConfig, -1},
      {kRequestQuickSave, kStatePlay, 0},
      {kRequestQuickLoad, kStatePlay, 0},
      {kRequestSelectLoad, kStatePlay, 0},
      {kRequestConfigVolume, kStateConfig, 1},
      {kRequestConfigVoice, kStateConfig, 2},
      {kRequestSceneReturn, kStatePlay, 0},
      {99, kStatePlay, 0},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh system in the play state, so the state left by the case before does
    // not matter.
    TKelSystem& s = Start();
    script_.requests = {c.request};
    EXPECT_EQ(Tick(), c.state) << c.request;
    EXPECT_EQ(s.stateParameter(), c.parameter) << c.request;
  }
  EXPECT_TRUE(display_.FullScreen());  // the screen-mode request toggled it once
  // While a movie plays no request reaches the shell.
  TKelSystem& s = Start();
  script_.movie = true;
  script_.requests = {kRequestExit};
  Tick();
  EXPECT_EQ(s.state(), kStatePlay);
}

TEST_F(SystemTest, TheExitQuestion) {
  struct Case {
    const char* answer;
    int state;
  } cases[] = {{"yes", kStateExit}, {"no", kStatePlay}};
  for (const Case& c : cases) {
    // Fresh answers for each round, so that Failed speaks for this one question only.
    platform::ScriptedDialogs answers;
    answers.Add("EXIT_Text", c.answer);
    ShellDialogs dialogs(answers, table_);
    parts_.dialogs = &dialogs;
    TKelSystem& s = Start();
    script_.requests = {kRequestExitAsk};
    // This tick only enters the confirm state; the question is asked in the next one.
    Tick();
    EXPECT_EQ(Tick(), c.state) << c.answer;
    EXPECT_EQ(s.state(), c.state);
    EXPECT_FALSE(answers.Failed());
  }
}

TEST_F(SystemTest, TheResetQuestion) {
  answers_.Add("RESET_Text", "no");
  answers_.Add("RESET_Text", "yes");
  TKelSystem& s = Start();
  script_.requests = {kRequestResetAsk};
  Tick();
  // The second tick asks and takes "no": play goes on and the script is not reset.
  Tick();
  EXPECT_EQ(script_.resets, 0);
  EXPECT_EQ(s.state(), kStatePlay);
  script_.requests = {kRequestResetAsk};
  Tick();
  Tick();
  EXPECT_EQ(script_.resets, 1);
  EXPECT_EQ(s.state(), kStatePlay);
}

TEST_F(SystemTest, AScriptErrorStopsTheGameOnTheErrorScreenUntilAReset) {
  TKelSystem& s = Start();
  // The error is reported during the step, so this tick still ends normally and leaves the flag up
  // for the next one.
  script_.duringStep = [this] { log_.Report("boom"); };
  Tick();
  script_.duringStep = nullptr;
  EXPECT_TRUE(log_.Flag());
  EXPECT_EQ(Tick(), kStateScriptError);
  // Going to the error screen takes the flag down; the state alone keeps the game stopped from
  // here on.
  EXPECT_FALSE(log_.Flag());
  EXPECT_EQ(presenter_.overlays, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tick(), kStateScriptError);
  EXPECT_EQ(script_.steps, 1);  // the script no longer runs
  // One overlay from the tick that entered the state and five from the loop.
  EXPECT_EQ(presenter_.overlays, 6);
  // Only a reset from the close question leaves it.
  answers_.Add("APPCLOSE_Text", "title");
  // False means the window is not to close; the answer "title" resets the game instead.
  EXPECT_FALSE(s.CloseRequested(false));
  EXPECT_EQ(script_.resets, 1);
  EXPECT_EQ(Tick(), kStatePlay);
  EXPECT_EQ(script_.steps, 2);
}

TEST_F(SystemTest, TheErrorScreenAndModalStatesWaitWhileAnotherWindowIsInFront) {
  TKelSystem& s = Start();
  script_.duringStep = [this] { log_.Report("boom"); };
  Tick();
  script_.duringStep = nullptr;
  display_.SetActive(false);
  // The tick gives 0 and shows nothing, yet the state has already changed to the error screen,
  // which appears once the window is active again.
  EXPECT_EQ(Tick(), 0);
  EXPECT_EQ(s.state(), kStateScriptError);
  EXPECT_EQ(presenter_.overlays, 0);
  display_.SetActive(true);
  EXPECT_EQ(Tick(), kStateScriptError);
  EXPECT_EQ(presenter_.overlays, 1);
}

TEST_F(SystemTest, TheViewStateReturnsToPlayOnAMouseButton) {
  TKelSystem& s = Start();
  script_.requests = {kRequestView};
  Tick();
  ASSERT_EQ(s.state(), kStateView);
  const int stops = script_.stops;
  clock_.Advance(500);  // past the input pause of the start
  Tick();
  // The script goes on running behind the view, but without input, so the click that ends the view
  // does not also act in the game.
  EXPECT_FALSE(script_.lastInput);
  EXPECT_GT(script_.stops, stops);
  EXPECT_EQ(s.state(), kStateView);
  platform::InputEvent down;
  down.kind = platform::InputEvent::Kind::kButtonDown;
  source_.Push(down);
  std::vector<platform::InputEvent> ev;
  source_.PollEvents(ev);
  // Tick does not collect window events, so the press is handed to input_ here and read by the
  // tick that follows.
  input_.HandleEvent(ev.at(0));
  EXPECT_EQ(Tick(), kStatePlay);
}

TEST_F(SystemTest, TheCloseQuestionHasThreeAnswers) {
  TKelSystem& s = Start();
  // The answers are used up in this order, one for each close request that asks.
  answers_.Add("APPCLOSE_Text", "cancel");
  answers_.Add("APPCLOSE_Text", "title");
  answers_.Add("APPCLOSE_Text", "exit");
  script_.requests = {kRequestView};
  Tick();
  EXPECT_FALSE(s.CloseRequested(false));  // cancel: nothing changes
  EXPECT_EQ(s.state(), kStateView);
  EXPECT_EQ(script_.resets, 0);
  EXPECT_FALSE(s.CloseRequested(false));  // back to the title: reset, play
  EXPECT_EQ(s.state(), kStatePlay);
  EXPECT_EQ(script_.resets, 1);
  EXPECT_TRUE(s.CloseRequested(false));
  EXPECT_TRUE(s.CloseRequested(true));  // decided already: no question
  // Four close requests but three questions: the one with true asked nothing.
  EXPECT_EQ(answers_.transcript().size(), 3u);
}

TEST_F(SystemTest, ScreensThatAreNotThereGoStraightBackToPlayWithALoggedLine) {
  const struct {
    int request;
    const char* line;
  } cases[] = {
      {kRequestMenu, "System\\Menu\\Layout.dat"},
      {kRequestBacklog, "System\\Log\\Layout.dat"},
      {kRequestSave, "System\\FileSelect\\SaveLayout.dat"},
      {kRequestLoad, "System\\FileSelect\\LoadLayout.dat"},
      {kRequestTextEditor, "Text Editor"},
      {kRequestConfig, "コンフィグ設定"},
  };
  for (const auto& c : cases) {
    TKelSystem& s = Start();
    // The log is shared by all the cases, so it is emptied to make the count of one line hold for
    // this case alone.
    log_.Clear();
    script_.requests = {c.request};
    Tick();
    // The state is entered first; that the screen is not there shows only in the following tick.
    EXPECT_NE(s.state(), kStatePlay) << c.request;
    EXPECT_EQ(Tick(), kStatePlay) << c.request;
    ASSERT_EQ(log_.Lines().size(), 1u) << c.request;
    // Log lines are in code page 932 while the expected text is UTF-8, so the line is converted
    // before the search.
    const std::string line = text::Cp932ToUtf8(log_.Lines()[0]);
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    EXPECT_FALSE(log_.Flag()) << "no script error";
    EXPECT_EQ(Tick(), kStatePlay) << "and play goes on";
  }
}

TEST_F(SystemTest, TheBacklogRunsInItsStateAndReturnsWithAClockHold) {
  FakeScreen backlog;
  // Two polls that stay and one that ends: the screen is drawn twice, and the third tick closes it
  // without drawing.
  backlog.results = {0, 0, 1};
  parts_.backlog = &backlog;
  TKelSystem& s = Start();
  script_.requests = {kRequestBacklog};
  Tick();
  // Kept for the check below that the script takes no step while the backlog is up, not even in
  // the tick that returns.
  const int steps = script_.steps;
  Tick();
  Tick();
  EXPECT_EQ(backlog.opens, 1);
  EXPECT_EQ(backlog.draws, 2);
  EXPECT_EQ(presenter_.targets, 2);  // the screen is shown without composition
  EXPECT_EQ(s.state(), kStateBacklog);
  EXPECT_EQ(Tick(), kStatePlay);
  EXPECT_EQ(backlog.closes, 1);
  // The hold keeps the time spent in the backlog out of the script's own clock.
  EXPECT_EQ(script_.holds, 1);
  EXPECT_EQ(script_.steps, steps);
  // A load chosen on the load screen: back with a hold and the cursor motion.
  FakeScreen load;
  load.results = {1};
  parts_.loadScreen = &load;
  TKelSystem& s2 = Start();
  script_.requests = {kRequestLoad};
  Tick();
  Tick();
  EXPECT_EQ(s2.state(), kStatePlay);
  EXPECT_EQ(script_.motion, "*OnLoad");
  // Unlike the backlog, a load screen that ends with 1 is not closed by the system.
  EXPECT_EQ(load.closes, 0);
}

TEST_F(SystemTest, QuickLoadWithoutAFileDoesNothing) {
  TKelSystem& s = Start();
  script_.requests = {kRequestQuickLoad};
  // Existence is checked before the question, so without a file the player is neither asked nor
  // made to wait.
  Tick();
  EXPECT_EQ(s.state(), kStatePlay);
  EXPECT_FALSE(answers_.Failed());  // no question was asked
  EXPECT_TRUE(saves_.loaded.empty());
  EXPECT_EQ(script_.holds, 0);
  saves_.files = {"QuickSaveData.svd"};
  answers_.Add("QuickLoad_Text", "yes");
  script_.requests = {kRequestQuickLoad};
  // The question, the load, the cursor motion and the hold all happen within the tick of the
  // request.
  Tick();
  EXPECT_EQ(saves_.loaded, std::vector<std::string>({"QuickSaveData.svd"}));
  EXPECT_EQ(script_.motion, "*OnQuickLoad");
  EXPECT_EQ(script_.holds, 1);
}

TEST_F(SystemTest, ALostDisplayEndsTheEngine) {
  TKelSystem& s = Start();
  presenter_.result = platform::PresentResult::kLost;
  // The loss is noticed in the same tick that tried to show the frame, and the key names the
  // message to give on the way out.
  EXPECT_EQ(Tick(), kStateExit);
  EXPECT_EQ(s.fatalKey(), "BackBufferResetERROR");
}

TEST_F(SystemTest, TheCaptionOncePerSecondAndTheInterlaceFlipEveryTick) {
  settings_.captionTemplate = "%%%fps/%%%limit fps";
  TKelSystem& s = Start();
  std::vector<std::string> captions;
  int flips = 0;
  s.SetCaptionListener([&](const std::string& c) { captions.push_back(c); });
  s.SetInterlaceFlip([&] { ++flips; });
  // 40 ticks make exactly 1000 ms, which is not enough yet; the 41st brings the caption.
  for (int i = 0; i < 41; ++i) Tick();
  EXPECT_EQ(captions, std::vector<std::string>({"40/40 fps"}));
  EXPECT_EQ(flips, 41);
}

TEST_F(SystemTest, TheCaptionShowsTheLimitAsSet) {
  // FPSLimit 5 runs at 10 frames a second (100 ms ticks); the caption still
  // reads the limit the player set, and min(5, 1000 / 100) frames.
  settings_.captionTemplate = "%%%fps/%%%limit fps";
  settings_.fpsLimit = 5;
  TKelSystem& s = Start();
  std::vector<std::string> captions;
  s.SetCaptionListener([&](const std::string& c) { captions.push_back(c); });
  for (int i = 0; i < 11; ++i) {
    // Moves the clock itself, as the 25 ms of the fixture's Tick would not be a full frame here.
    // Ten ticks reach 1000 ms and the eleventh goes past it.
    clock_.Advance(100);
    ASSERT_NE(s.Tick(), 0);
  }
  EXPECT_EQ(captions, std::vector<std::string>({"5/5 fps"}));
}

// The tick of a modal screen the player spent 3 s in falls due with the
// caption: its work leaves that time out, and the tick after it counts one
// frame.
TEST_F(SystemTest, TimeInAModalScreenIsNoGameTimeNorWork) {
  FakeModal editor(clock_, 3000);
  parts_.textEditor = &editor;
  settings_.captionTemplate = "%%%cpu%";
  TKelSystem& s = Start();
  std::vector<std::string> captions;
  s.SetCaptionListener([&](const std::string& c) { captions.push_back(c); });
  // The editor is requested in the 40th tick, so it runs in the 41st, the same one that brings the
  // caption.
  script_.requests.assign(39, kRequestNone);
  script_.requests.push_back(kRequestTextEditor);
  for (int i = 0; i < 40; ++i) Tick();
  ASSERT_EQ(s.state(), kStateTextEditor);
  EXPECT_EQ(Tick(), kStatePlay);
  EXPECT_EQ(editor.runs, 1);
  // Had the 3000 ms counted as work, the share would be far above 0.
  EXPECT_EQ(captions, std::vector<std::string>({"0%"}));
  Tick();
  // The elapsed time is one frame, neither 3025 ms nor the 500 ms cap for a stall.
  EXPECT_EQ(script_.lastElapsed, 25);
}

TEST_F(SystemTest, FastModesTickWithoutWaiting) {
  TKelSystem& s = Start();
  script_.fast = true;
  clock_.Advance(1);
  EXPECT_EQ(s.Tick(), kStatePlay);
  // With no time gone the tick still runs and counts 1 ms, so the script does not get an elapsed
  // time of 0.
  EXPECT_EQ(s.Tick(), kStatePlay);  // same millisecond, no wait
  EXPECT_EQ(script_.lastElapsed, 1);
  EXPECT_EQ(clock_.slept(), 0u);
}

}  // namespace
}  // namespace kel
