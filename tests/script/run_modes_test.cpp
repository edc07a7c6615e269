// Key bindings and their lock bits, the run modes (auto, skip, skip of read
// text, the scene skips), the read log, the scene return, the wait cursor
// and the save checks, tick by tick.
#include <gtest/gtest.h>

#include "script/tick_game.h"

namespace kel {
namespace {

using test::Game;

constexpr uint32_t kAllUnlocked = 0;

TEST(KeyBindings, EachActionAndItsLockBit) {
  // Key 65 bound to the action; pressed in tick 2 while the script waits.
  const struct {
    const char* action;
    int lockBit;
    uint8_t runMode;  // after the tick
    uint8_t request;
  } cases[] = {
      {"auto", 7, 1, 0},         {"skip", 8, 2, 0},        {"logskip", 8, 3, 0},
      {"sceneskipload", 9, 4, 0}, {"sceneskipnoload", 9, 5, 0}, {"menu", 10, 0, 3},
      {"log", 4, 0, 4},          {"screen", 0, 0, 5},      {"text", 6, 0, 6},
      {"view", 5, 0, 7},         {"reset", 11, 0, 8},      {"exit", 12, 0, 2},
      {"save", 1, 0, 9},         {"load", 2, 0, 10},       {"config", 3, 0, 11},
      {"quicksave", 1, 0, 12},   {"quickload", 2, 0, 13},  {"selectload", 2, 0, 14},
      {"scenereturn", 9, 0, 17}, {"configvolume", 3, 0, 0},  // system buttons only
      {"configvoice", 3, 0, 0},  {"nonsense", 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (bool locked : {false, true}) {
      Game g("\\wait,10000", 25, false);
      g.Settings().Keys[4] = {65, c.action};
      g.Start();
      g.s().SceneSkipEnabled = 1;
      g.s().ActionLockMask = locked ? (1u << c.lockBit) : kAllUnlocked;
      g.player.pressed[2] = {65};
      g.TicksTo(2);
      EXPECT_EQ(g.s().RunMode, locked ? 0 : c.runMode) << c.action << " locked " << locked;
      EXPECT_EQ(g.s().Request, locked ? 0 : c.request) << c.action << " locked " << locked;
    }
  }
}

TEST(KeyBindings, TheLastBindingThatFiredDecides) {
  const struct {
    std::vector<std::pair<int32_t, const char*>> keys;  // bindings 0, 1, ...
    int pressed;
    int clicked;
    int repeating;
    uint8_t runMode;
    uint8_t request;
  } cases[] = {
      {{{65, "auto"}, {66, "skip"}}, 65, 0, 0, 1, 0},
      {{{65, "auto"}, {65, "skip"}}, 65, 0, 0, 2, 0},  // both fire: the later one
      {{{65, "auto"}, {65, "bogus"}}, 65, 0, 0, 0, 0},  // the later names no action
      {{{65, "auto"}, {0, "skip"}}, 65, 0, 0, 1, 0},    // code 0 is no binding
      {{{65, ""}, {66, "skip"}}, 65, 0, 0, 0, 0},       // nor an empty name
      {{{257, "menu"}}, 0, 257, 0, 0, 3},               // mouse buttons on their click
      {{{257, "menu"}}, 257, 0, 0, 0, 0},               // not on the press
      {{{0x8000 | 17, "skip"}}, 17, 0, 0, 0, 0},        // repeating: not on the press
      {{{0x8000 | 17, "skip"}}, 0, 0, 17, 2, 0},
      {{{0x4000 | 65, "menu"}}, 0x4000 | 65, 0, 0, 0, 3},  // with Shift
  };
  for (const auto& c : cases) {
    Game g("\\wait,10000", 25, false);
    for (size_t i = 0; i < c.keys.size(); ++i)
      g.Settings().Keys[i] = {c.keys[i].first, c.keys[i].second};
    g.Start();
    g.s().ActionLockMask = kAllUnlocked;
    if (c.pressed) g.player.pressed[2] = {c.pressed};
    if (c.clicked) g.player.clicked[2] = {c.clicked};
    if (c.repeating) g.player.repeating[2] = {c.repeating};
    g.TicksTo(2);
    EXPECT_EQ(g.s().RunMode, c.runMode) << c.keys.front().second << " " << c.keys.size();
    EXPECT_EQ(g.s().Request, c.request) << c.keys.front().second;
  }
}

TEST(KeyBindings, WithoutAnyBindingTheLeftButtonAndEnterClick) {
  for (int key : {13, 32}) {
    Game g("\\clk");
    g.player.pressed[4] = {key};
    EXPECT_EQ(g.DoneAt(), 4) << key;
  }
  Game g("\\clk");
  g.player.clicks = {3};
  EXPECT_EQ(g.DoneAt(), 3);
  // A game that binds anything has only its own bindings.
  Game bound("\\clk", 25, false);
  bound.Settings().Keys[0] = {65, "keyclick"};
  bound.Start();
  bound.player.clicks = {3};
  bound.player.pressed[5] = {65};
  EXPECT_EQ(bound.DoneAt(), 5);
}

TEST(KeyBindings, AKeyClickEndsTheRunModeAndASkipClickRunsFast) {
  Game g("\\clk\n\\clk", 25, false);
  g.Settings().Keys[0] = {70, "skipclick"};
  g.Settings().Keys[1] = {75, "keyclick"};
  g.Start();
  g.s().ActionLockMask = kAllUnlocked;
  g.s().RunMode = 1;
  g.player.pressed[3] = {75};
  g.TicksTo(3);
  EXPECT_EQ(g.s().RunMode, 0) << "a player's click ends the run mode";
  g.player.pressed[5] = {70};
  g.TicksTo(5);
  EXPECT_TRUE(g.s().FastMode) << "for the rest of the tick";
  EXPECT_TRUE(g.Done());
  g.Tick();
  EXPECT_FALSE(g.s().FastMode);
}

TEST(RunModes, AutoModeEndsAClickWaitByItselfUnlessAVoicePlays) {
  // "AutoPlayClickTime" 200: the endless \clk of tick 1 adds it to the
  // auto timer, which runs down to 0 in tick 9; tick 10 clicks.
  for (bool voice : {false, true}) {
    Game g("\\clk", 25, false);
    g.Settings().AutoPlayClickTime = 200;
    g.Start();
    g.s().ActionLockMask = kAllUnlocked;
    g.s().RunMode = 1;
    g.sound.voice = voice;
    EXPECT_EQ(g.DoneAt(40), voice ? 0 : 10) << voice;
    if (voice) {
      g.sound.voice = false;
      EXPECT_EQ(g.DoneAt(), 41);
    }
    EXPECT_EQ(g.s().RunMode, 1) << "the automatic click keeps the mode";
  }
  // A timed click wait is left to its time.
  Game timed("\\clk,1000", 25, false);
  timed.Settings().AutoPlayClickTime = 200;
  timed.Start();
  timed.s().ActionLockMask = kAllUnlocked;
  timed.s().RunMode = 1;
  EXPECT_EQ(timed.DoneAt(), 41);
  // With its lock bit set, auto mode ends at once.
  Game locked("\\clk");
  locked.s().RunMode = 1;
  locked.Tick();
  EXPECT_EQ(locked.s().RunMode, 0);
  EXPECT_EQ(locked.DoneAt(100), 0);
}

TEST(RunModes, SkipClicksEveryTickAndStopsAtAButtonWait) {
  Game g("\\clk\n\\clk\n\\wait,5000\n\\clk\n\\btn\n\\cal,after=1");
  g.s().ActionLockMask = kAllUnlocked;
  g.s().RunMode = 2;
  // Tick 1 reaches the first \clk; ticks 2 and 3 click the two away; a
  // timed wait goes on (tick 4's click, before its time runs down, only
  // reports); it ends by its time.
  g.TicksTo(3);
  EXPECT_EQ(g.s().WaitState, kWaitTime);
  EXPECT_EQ(g.s().RunMode, 2);
  g.TicksTo(4);
  EXPECT_EQ(g.Int("ResultClkInt"), 5000);
  // The wait ends in tick 203, the \clk after it in tick 204.
  g.TicksTo(204);
  EXPECT_EQ(g.s().WaitState, kWaitButton);
  EXPECT_EQ(g.s().RunMode, 2);
  g.Tick();
  EXPECT_EQ(g.s().RunMode, 0) << "a button wait stops skipping";
  EXPECT_EQ(g.s().WaitState, kWaitButton);
  EXPECT_EQ(g.DoneAt(300), 0);
  // Locked skip stops at once.
  Game locked("\\clk");
  locked.s().ActionLockMask = 1u << 8;
  locked.s().RunMode = 2;
  locked.Tick();
  EXPECT_EQ(locked.s().RunMode, 0);
}

TEST(RunModes, SkipOfReadTextStopsAtTheFirstLineNotReadBefore) {
  const std::string body =
      "\\gvar,int,n\n\\jmp,@@a\n@@a\n\\cal,n=1\n\\clk\n\\cal,n=2\n\\clk\n\\cal,n=3\n\\clk\n"
      "\\cal,n=4\n\\clk\n\\cal,n=5\n\\clk";
  Game g(body);
  // Played once up to the third click wait.
  g.player.clicks = {3, 5};
  g.TicksTo(6);
  ASSERT_EQ(g.Int("n"), 3);
  EXPECT_FALSE(g.s().CanLogSkip()) << "the line waited at is the furthest read";
  // From the start again, skipping read text: the two read click waits and
  // the one waited at are passed; the first line beyond them stops it.
  g.player.clicks.clear();
  g.s().StartGame("Startup.s");
  g.s().ActionLockMask = kAllUnlocked;
  g.s().RunMode = 3;
  g.TicksTo(12);
  EXPECT_EQ(g.s().RunMode, 0);
  EXPECT_EQ(g.Int("n"), 4);
  EXPECT_EQ(g.s().WaitState, kWaitClick);
  // Back at a line read before, the skip of read text may start.
  g.s().StartGame("Startup.s");
  g.TicksTo(14);
  EXPECT_EQ(g.Int("n"), 1);
  EXPECT_TRUE(g.s().CanLogSkip());
  // With the read log switched off nothing is recorded and the mode stops.
  g.s().ReadLogOff = 1;
  g.s().RunMode = 3;
  g.TicksTo(16);
  EXPECT_EQ(g.s().RunMode, 0);
}

TEST(RunModes, ThePositionReadIsLookedUpUnderTheLabelsOwnFile) {
  // @@b comes from the included sub.s: its lines are recorded under
  // "sub.s@@b", and that is where the position is looked up.
  Game g("\\jmp,@@b\n@@@sub.s", 25, false);
  g.Folder().Script("sub.s", "@@b\n\\clk\n\\sub,@@!raw\n\\clk\n@@!raw\n\\clk\n\\ret");
  g.Start();
  g.TicksTo(2);
  ASSERT_EQ(g.s().WaitState, kWaitClick);
  EXPECT_EQ(g.s().ReadLog.GetCount("sub.s@@b"), 1);
  EXPECT_EQ(g.s().ReadLog.GetCount("Startup.s@@b"), -1);
  EXPECT_FALSE(g.s().IsPositionRead());
  g.s().ReadLog.SetCount("sub.s@@b", 5, true);
  EXPECT_TRUE(g.s().IsPositionRead());
  // Inside a raw label the caller's position counts: its frame holds the
  // script's name, its label lies in sub.s.
  g.player.clicks = {3};
  g.TicksTo(4);
  ASSERT_EQ(g.s().Reader().CurrentLabel(), "@@!raw");
  EXPECT_TRUE(g.s().IsPositionRead());
  g.s().ReadLog.SetCount("sub.s@@b", 2, true);
  EXPECT_FALSE(g.s().IsPositionRead()) << "the call stands at offset 2";
  EXPECT_EQ(g.s().ReadLog.GetCount("sub.s@@!raw"), -1) << "raw labels record nothing";
}

TEST(RunModes, TheSceneSkipWithoutLoadingShowsItsPictureAndEndsTheWaits) {
  Game g("\\clk\n\\wait,5000\n\\btn\n\\time\n\\time,5000,1\n\\cal,n=1", 25, false);
  auto cursor = std::make_unique<test::Layer>();
  auto skipLayer = std::make_unique<test::Layer>();
  test::Layer* skip = skipLayer.get();
  g.s().SetSceneSkipLayer(std::move(skipLayer));
  g.Settings().Keys[0] = {83, "sceneskipnoload"};
  g.Settings().Keys[1] = {256, "click"};
  g.Start();
  g.s().Calc().GlobalVars.Declare("n", "", false, kVarAllFlags, kValueInteger, 0, 1, 1, 1, 1);
  g.s().ActionLockMask = kAllUnlocked;
  g.player.pressed[2] = {83};
  g.TicksTo(2);
  EXPECT_EQ(g.s().RunMode, 0) << "not allowed by the script";
  g.s().SceneSkipEnabled = 1;
  g.player.pressed[3] = {83};
  g.TicksTo(3);
  EXPECT_EQ(g.s().RunMode, 5);
  EXPECT_FALSE(g.s().SceneSkipActive);
  // From the next tick the picture shows and the skip clicks through every
  // wait; the player's clicks are not read.
  g.player.clicks = {4, 5, 6, 7, 8, 9};
  g.TicksTo(4);
  EXPECT_TRUE(g.s().SceneSkipActive);
  EXPECT_EQ(skip->shown, 1);
  EXPECT_EQ(g.s().RunMode, 5);
  g.TicksTo(12);
  EXPECT_EQ(skip->shown, 1) << "shown from its start once";
  EXPECT_GE(skip->updates, 9);
  EXPECT_EQ(g.Int("n"), 1);
  EXPECT_TRUE(g.Done());
  // Ending the mode applies what the layers deferred.
  g.s().StopModes();
  EXPECT_FALSE(g.s().SceneSkipActive);
  EXPECT_EQ(g.objects->skipStatesApplied, 1);
}

TEST(RunModes, TheSceneReturnGoesBackToTheCallerOfTheScene) {
  Game g("\\gvar,int,back\n\\sub,@@scene\n\\cal,back=1\n\\jmp,@@end\n@@scene\n\\sub,@@deeper\n"
         "@@deeper\n\\clk\n@@end");
  g.TicksTo(2);
  ASSERT_EQ(g.s().WaitState, kWaitClick);
  EXPECT_FALSE(g.s().CanSceneReturn()) << "no scene-return label";
  g.s().SceneReturnLabel = "@@TOP";
  EXPECT_FALSE(g.s().CanSceneReturn()) << "locked";
  g.s().ActionLockMask = kAllUnlocked;
  EXPECT_TRUE(g.s().CanSceneReturn());
  EXPECT_TRUE(g.s().ReturnToScene());
  EXPECT_EQ(g.s().WaitState, kWaitNone);
  EXPECT_EQ(g.DoneAt(), 3);
  EXPECT_EQ(g.Int("back"), 1);
  EXPECT_FALSE(g.s().CanSceneReturn()) << "the caller is gone";
}

TEST(RunModes, TheWaitCursorShowsWhatTheScriptWaitsFor) {
  const struct {
    const char* body;
    uint8_t runMode;
    const char* motion;
  } cases[] = {
      {"\\wait,1000", 0, "*OnWait"},  {"\\wait,1000", 1, "*Default"},
      {"\\clk", 0, "*OnClick"},       {"\\clk", 1, "*OnAuto"},
      {"\\clk,1000", 0, "*Default"},  {"\\btn", 0, "*OnButton"},
      {"\\wav,2", 0, "*OnWave"},      {"\\sndt,2,9000", 0, "*Default"},
  };
  for (const auto& c : cases) {
    Game g(c.body, 25, false);
    auto cursor = std::make_unique<test::Layer>();
    test::Layer* layer = cursor.get();
    layer->motions = {"*Default", "*OnWait", "*OnClick", "*OnAuto", "*OnButton", "*OnWave"};
    g.s().SetCursorLayers(std::move(cursor), nullptr);
    g.Start();
    g.sound.position[2] = 0;
    g.s().ActionLockMask = kAllUnlocked;
    g.s().RunMode = c.runMode;
    g.TicksTo(2);
    ASSERT_FALSE(layer->set.empty());
    EXPECT_EQ(layer->set.back(), std::make_pair(std::string(c.motion), false)) << c.body;
  }
  // A motion the cursor lacks gives "*Default"; a pending motion goes to the
  // system cursor, forced, once.
  Game g("\\clk", 25, false);
  auto cursor = std::make_unique<test::Layer>();
  auto sys = std::make_unique<test::Layer>();
  test::Layer *c = cursor.get(), *sc = sys.get();
  g.s().SetCursorLayers(std::move(cursor), std::move(sys));
  g.Start();
  g.s().PendingCursorMotion = "*OnLoad";
  g.TicksTo(3);
  EXPECT_EQ(c->set.back().first, "*Default");
  EXPECT_EQ(sc->set, (std::vector<std::pair<std::string, bool>>{{"*OnLoad", true}}));
}

TEST(RunModes, SaveChecksAskTheSaveFolderEveryFortiethCall) {
  Game g("\\clk");
  int asked = 0;
  bool exists = false;
  g.s().SaveFileExists = [&](std::string_view file) {
    ++asked;
    EXPECT_EQ(file, "QuickSaveData.svd");
    return exists;
  };
  EXPECT_FALSE(g.s().CheckQuickSave(true));
  EXPECT_EQ(asked, 1);
  exists = true;
  for (int i = 0; i < 39; ++i) EXPECT_FALSE(g.s().CheckQuickSave(false));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(g.s().CheckQuickSave(false)) << "the 40th call asks again";
  EXPECT_EQ(asked, 2);
  g.Settings().QuickSaveMode = 1;
  exists = false;
  EXPECT_TRUE(g.s().CheckQuickSave(true)) << "rotating quick saves always exist";
}

}  // namespace
}  // namespace kel
