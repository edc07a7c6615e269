// The waits tick by tick: when the command after each wait runs, what a
// click during it reports and hands on, and how sound positions and the
// stopwatch end theirs.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "script/game_state.h"
#include "script/tick_game.h"

namespace kel {
namespace {

using test::Game;

TEST(Waits, TheCommandAfterAWaitRunsInTheTickTheWaitEnds) {
  // The wait command runs in tick 1; each later tick counts its time down
  // before the line loop looks at the wait.
  const struct {
    const char* body;
    int tickMs;
    int doneAt;
  } cases[] = {
      {"\\wait,0", 25, 1},        {"\\wait,-5", 25, 1},     {"\\wait,100", 25, 5},
      {"\\wait,100", 30, 5},      {"\\wait,101", 25, 6},    {"\\wait,25", 25, 2},
      {"\\wait,100", 40, 4},      {"\\clk,100", 25, 5},     {"\\btn,100", 25, 5},
      {"\\draw", 25, 3},          {"\\time", 25, 3},        {"\\wait,50\n\\wait,50", 25, 5},
      // The stopwatch: \time draws a frame (ticks 1 and 2 run nothing more),
      // then the bound is reached when Elapsed has grown to it.
      {"\\time\n\\time,100,1", 25, 5},
      {"\\time\n\\wait,200\n\\time,100,1", 25, 12},  // looked at from the next tick
      {"\\time\n\\time,100", 25, 3},  // no second argument: no wait
  };
  for (const auto& c : cases) {
    Game g(c.body, c.tickMs);
    EXPECT_EQ(g.DoneAt(), c.doneAt) << c.body << " at " << c.tickMs << " ms";
  }
}

TEST(Waits, EndlessWaitsOnlyEnd) {
  for (const char* body : {"\\clk", "\\clk,0", "\\btn", "\\btn,0", "\\time\n\\time,-1,1"}) {
    Game g(body);
    if (std::string(body).find("time") != std::string::npos) {
      // A negative bound is reached at the first look; the stopwatch never
      // goes back.
      EXPECT_EQ(g.DoneAt(), 4) << body;
      continue;
    }
    EXPECT_EQ(g.DoneAt(400), 0) << body;
  }
}

TEST(Waits, AClickDuringAWaitReportsTheTimeLeft) {
  // \wait,1000 from tick 1: before tick k counts down, 1000 - 25 (k - 2) ms
  // are left. The click reports them and the wait goes on.
  {
    Game g("\\wait,1000");
    g.player.clicks = {11};
    g.TicksTo(11);
    EXPECT_EQ(g.Int("ResultClkInt"), 775);
    EXPECT_FALSE(g.Done());
    EXPECT_EQ(g.DoneAt(), 41);
  }
  // An endless \clk: the click ends it in its tick with -1.
  {
    Game g("\\clk");
    g.player.clicks = {7};
    EXPECT_EQ(g.DoneAt(), 7);
    EXPECT_EQ(g.Int("ResultClkInt"), -1);
  }
  // \wait clears ResultClkInt.
  {
    Game g("\\clk\n\\wait,50");
    g.player.clicks = {3};
    EXPECT_EQ(g.DoneAt(), 5);
    EXPECT_EQ(g.Int("ResultClkInt"), 0);
  }
}

TEST(Waits, AClickedTimedClickWaitHandsTheAnimationTimeOn) {
  // \clk,1000,300 from tick 1. A click after 400 ms: 600 left and the extra
  // time is used up. After 100 ms: 900 left, and the 200 ms the animations
  // were still to have are added to the update that follows the click (the
  // same tick's: input comes before the timers).
  const struct {
    int clickTick;
    int32_t result;
    int32_t catchUp;
  } cases[] = {{18, 600, 25}, {6, 900, 225}, {2, 1000, 325}};
  for (const auto& c : cases) {
    Game g("\\clk,1000,300");
    g.player.clicks = {c.clickTick};
    EXPECT_EQ(g.DoneAt(), c.clickTick);
    EXPECT_EQ(g.Int("ResultClkInt"), c.result) << c.clickTick;
    EXPECT_EQ(g.objects->updates.back(), c.catchUp) << c.clickTick;
    g.Tick();
    EXPECT_EQ(g.objects->updates.back(), 25) << "handed on once";
  }
  // Without extra the wait's own time is handed on; an endless one hands on
  // nothing.
  {
    Game g("\\clk,500");
    g.player.clicks = {5};
    g.DoneAt();
    EXPECT_EQ(g.objects->updates.back(), 25 + 425);
  }
  {
    Game g("\\clk");
    g.player.clicks = {5};
    g.DoneAt();
    EXPECT_EQ(g.objects->updates.back(), 25);
  }
}

TEST(Waits, ClickedStopwatchAndSoundWaitsJumpToTheirLabel) {
  const std::string tail = "\n\\cal,done=2\n@@hit\n\\cal,hit=1";
  {
    // The stopwatch from tick 1 (its frame held in ticks 1 and 2); a click in
    // tick 10 reports the 200 ms passed by tick 9 and jumps.
    Game g("\\gvar,int,hit\n\\time\n\\time,1000,1,@@hit" + tail);
    g.player.clicks = {10};
    EXPECT_EQ(g.DoneAt(), 10);
    EXPECT_EQ(g.Int("ResultClkInt"), 200);
    EXPECT_EQ(g.Int("hit"), 1);
  }
  {
    // Without a label a click only reports.
    Game g("\\time\n\\time,200,1");
    g.player.clicks = {4};
    EXPECT_EQ(g.DoneAt(), 9);
    EXPECT_EQ(g.Int("ResultClkInt"), 50);
  }
  {
    // \sndt on a playing channel: the click reports the position heard.
    Game g("\\gvar,int,hit\n\\sndt,2,5000,@@hit" + tail);
    g.sound.position[2] = 1000;
    g.player.clicks = {3};
    EXPECT_EQ(g.DoneAt(), 3);
    EXPECT_EQ(g.Int("ResultClkInt"), 1050);
    EXPECT_EQ(g.Int("hit"), 1);
  }
}

TEST(Waits, SoundWaitsEndWithThePositionOrTheSound) {
  const struct {
    const char* body;
    std::map<int, int32_t> playing;  // channel: position at the start
    int doneAt;
  } cases[] = {
      {"\\sndt,1,500", {{1, 0}}, 21},    // 500 ms heard by tick 21
      {"\\sndt,1,500", {{1, 480}}, 2},   // 505 at tick 2
      {"\\sndt,1,500", {}, 2},           // not playing: over
      {"\\sndt,-3,500", {{0, 400}}, 5},  // below the channels: channel 0
      {"\\sndt,99,500", {{7, 400}}, 5},  // above: the highest channel
      {"\\sndt,99,500", {{0, 0}}, 2},    // channel 7 plays nothing
      {"\\wav,3", {{3, 0}}, 0},          // waits while it plays
      {"\\wav,3", {}, 2},
      {"\\wav,-1", {{0, 0}, {7, 0}}, 2},   // no such channel: nothing plays there
      {"\\wav,257", {{1, 0}}, 2},          // not channel 1 (257 as a byte)
      {"\\wav,8", {{0, 0}}, 2},
  };
  for (const auto& c : cases) {
    Game g(c.body);
    g.sound.position = c.playing;
    EXPECT_EQ(g.DoneAt(60), c.doneAt) << c.body << " " << c.playing.size();
  }
  {
    // A click on a sound wait fades the sound out; it ends when it stops.
    Game g("\\wav,3");
    g.sound.position[3] = 0;
    g.player.clicks = {4};
    g.TicksTo(4);
    EXPECT_EQ(g.sound.fades, (std::vector<std::vector<int>>{{3, 0, 250}}));
    EXPECT_FALSE(g.Done());
    g.sound.position.clear();
    EXPECT_EQ(g.DoneAt(), 5);
  }
  {
    // Saved while waiting on a channel that does not exist, the game loads
    // still waiting on none, not on the highest channel (which plays).
    Game saved("\\wav,8");
    saved.Tick();
    MemoryStream out;
    SaveGameState(saved.s(), out);
    Game loaded("\\wav,8", 25, false);
    loaded.sound.position[7] = 0;
    MemoryStream in(out.Buffer());
    std::string error;
    ASSERT_TRUE(LoadGameState(loaded.s(), in, {}, &error)) << error;
    EXPECT_EQ(loaded.s().WaitState, kWaitSoundEnd);
    EXPECT_EQ(loaded.DoneAt(60), 1);
  }
}

TEST(Waits, AButtonWaitThatTimesOutLeavesNoChoice) {
  Game g("\\btn,2000");
  EXPECT_EQ(g.DoneAt(), 81);
  TReturnValue v;
  g.s().Calc().ReadVariable("ResultBtn", 0, v);
  EXPECT_EQ(v.ValueKind, kValueObject);
  EXPECT_EQ(v.TextValue, "");
  EXPECT_EQ(g.Int("ResultBtnInt"), 0);
}

}  // namespace
}  // namespace kel
