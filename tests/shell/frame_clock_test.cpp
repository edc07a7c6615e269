#include "shell/frame_clock.h"

#include <gtest/gtest.h>

#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"

namespace kel {
namespace {

TEST(FrameClock, FrameTimeOfTheLimit) {
  struct Case {
    int limit;
    bool fast;
    int ms;
  } cases[] = {
      {40, false, 25},  {5, false, 100},  {10, false, 100}, {60, false, 16}, {0, false, 100},
      {-7, false, 100}, {1000, false, 1}, {5000, false, 1}, {40, true, 0},   {5, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FrameClock::FrameTimeMs(c.limit, c.fast), c.ms) << c.limit << " fast " << c.fast;
}

// Passes of the main loop at given times: when a tick comes and when the
// next is due. The clock itself never waits.
TEST(FrameClock, TicksComeOnceTheFrameTimeHasPassed) {
  platform::VirtualClock clock(1000);
  FrameClock fc(clock);
  struct Pass {
    uint64_t now;
    int elapsed;  // 0: not due
    uint64_t due;
  } passes[] = {
      {1001, 0, 1025},   {1024, 0, 1025},
      {1025, 25, 1050},  // due on the dot: 40 frames a second are 25 ms ticks
      {1026, 0, 1050},   {1300, 275, 1325}, {1301, 0, 1325}, {1400, 100, 1425},
  };
  for (const Pass& p : passes) {
    clock.Set(p.now);
    EXPECT_EQ(fc.Next(40, false), p.elapsed) << p.now;
    EXPECT_EQ(fc.DueMs(40, false), p.due) << p.now;
  }
  EXPECT_EQ(clock.slept(), 0u);
}

// The main loop's rhythm: a pass, then a wait for events up to the next
// tick. Without events the loop wakes only for ticks, on the dot, and ticks
// keep the frame time whatever else took time in between.
TEST(FrameClock, ALoopThatWaitsToTheDueTimeTicksOnTheDotAndNeverSpins) {
  struct Case {
    int limit;
    int frame;
  } cases[] = {{40, 25}, {60, 16}, {5, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    platform::VirtualClock clock(0);
    platform::ScriptedInput quiet;  // no events: each wait lasts to the deadline
    FrameClock fc(clock);
    std::vector<uint64_t> ticks;
    int passes = 0;
    while (ticks.size() < 20) {
      ++passes;
      if (fc.Next(c.limit, false) != 0) {
        ticks.push_back(clock.NowMs());
        clock.Advance(ticks.size() % 3);  // the tick's own work
      }
      quiet.WaitForEvents(clock, fc.DueMs(c.limit, false));
    }
    EXPECT_EQ(passes, 21);  // the first pass waits for the first tick
    for (size_t i = 1; i < ticks.size(); ++i)
      EXPECT_EQ(ticks[i] - ticks[i - 1], static_cast<uint64_t>(c.frame)) << i;
  }
}

TEST(FrameClock, FastModesNeverWaitAndElapsedIsClamped) {
  platform::VirtualClock clock(50);
  FrameClock fc(clock);
  EXPECT_EQ(fc.Next(40, true), 1);  // same millisecond: at least 1
  EXPECT_EQ(fc.Next(40, true), 1);
  clock.Advance(3);
  EXPECT_EQ(fc.Next(40, true), 3);
  clock.Advance(10000);
  EXPECT_EQ(fc.Next(40, false), 500);  // a stall does not make animations jump
  EXPECT_EQ(clock.slept(), 0u);
}

TEST(FrameClock, ExternallyPacedTicksAreAlwaysDue) {
  platform::VirtualClock clock(0);
  FrameClock fc(clock);
  fc.SetPacedExternally(true);
  clock.Advance(25);
  EXPECT_EQ(fc.Next(40, false), 25);
  clock.Advance(100);
  EXPECT_EQ(fc.Next(40, false), 100);
  EXPECT_EQ(fc.Next(40, false), 1);
  EXPECT_EQ(clock.slept(), 0u);
}

// A dialog that comes up some ms into a frame and is up for some ms: the
// next tick is due one frame after the last one plus the dialog's time, and
// counts the frame as if the dialog had taken no time (not up to 500 ms).
TEST(FrameClock, TimeHeldByADialogIsNoGameTime) {
  struct Case {
    const char* what;
    uint64_t into, up, after;  // ms into the frame, ms up, ms after it closed
    int elapsed;               // of the pass then (0: not due)
  } cases[] = {
      {"a short dialog", 5, 200, 20, 25},
      {"longer than the cap", 5, 3000, 20, 25},
      {"an hour", 0, 3600000, 25, 25},
      {"up no time", 10, 0, 15, 25},
      {"the frame not over yet", 5, 3000, 10, 0},
      {"the frame over before it", 30, 3000, 0, 30},
      {"a stall after it", 5, 3000, 600, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::VirtualClock clock(1000);
    FrameClock fc(clock);
    clock.Advance(25);
    ASSERT_EQ(fc.Next(40, false), 25);
    clock.Advance(c.into);
    {
      const FrameClockHold hold(&fc);
      clock.Advance(c.up);
    }
    EXPECT_EQ(fc.DueMs(40, false), 1050 + c.up);
    EXPECT_EQ(fc.heldMs(), c.up);
    clock.Advance(c.after);
    EXPECT_EQ(fc.Next(40, false), c.elapsed);
  }
}

TEST(FrameClock, NestedHoldsCountOnceAndARestartInOneIsKept) {
  platform::VirtualClock clock(0);
  FrameClock fc(clock);
  fc.BeginHold();
  clock.Advance(100);
  fc.BeginHold();  // a notice shown from within a dialog
  clock.Advance(100);
  fc.EndHold();
  clock.Advance(100);
  fc.EndHold();
  fc.EndHold();  // one too many: nothing
  EXPECT_EQ(fc.heldMs(), 300u);
  EXPECT_EQ(fc.lastTick(), 300u);
  clock.Advance(25);
  EXPECT_EQ(fc.Next(40, false), 25);
  // A restart while held makes that the last tick; the rest of the hold
  // never puts the last tick past now.
  fc.BeginHold();
  clock.Advance(50);
  fc.Restart();
  clock.Advance(50);
  fc.EndHold();
  EXPECT_EQ(fc.lastTick(), clock.NowMs());
  // Paced externally, a hold the clock did not move in changes nothing.
  fc.SetPacedExternally(true);
  clock.Advance(40);
  fc.BeginHold();
  fc.EndHold();
  EXPECT_EQ(fc.Next(40, false), 40);
}

TEST(CaptionStats, FiguresForEveryLimit) {
  struct Case {
    int limit, elapsed, busy, fps, cpu;
  } cases[] = {
      {40, 25, 5, 40, 20},     {40, 50, 25, 20, 100}, {40, 50, 50, 20, 100},
      {0, 100, 10, 10, 10},  // a limit of 0 is taken as 10, never a division by 0
      {1000, 1, 1, 1000, 100}, {5000, 1, 0, 1000, 0},  // above 1000: 1 ms frames
      {-3, 300, 50, 3, 50},
      // The limit as set, though the clock takes it as 10: 5, and 200 ms frames.
      {5, 100, 50, 5, 25},     {5, 300, 50, 3, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptionStats::Fps(c.elapsed, c.limit), c.fps) << c.limit;
    EXPECT_EQ(CaptionStats::CpuPercent(c.busy, c.limit), c.cpu) << c.limit;
  }
}

TEST(CaptionStats, TheCaptionIsDueAfterASecond) {
  CaptionStats s;
  std::string caption;
  for (int i = 0; i < 40; ++i)
    EXPECT_FALSE(s.AddTick(25, 5, 40, "%%%fps/%%%limit %%%cpu%", caption)) << i;
  ASSERT_TRUE(s.AddTick(25, 5, 40, "%%%fps/%%%limit %%%cpu%", caption));
  EXPECT_EQ(caption, "40/40 16%");  // the running average of 5 ms settles at 4
  EXPECT_EQ(s.busy(), 5);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 10; ++i)
      if (s.AddTick(200, 0, 0, "fps=%%%fps cpu=%%%cpu", caption)) return true;
    return false;
  }());
  EXPECT_EQ(caption, "fps=5 cpu=0");
  // "%%%limit" is FPSLimit as set, below 10 and above 1000 too.
  for (int limit : {5, 5000}) {
    CaptionStats t;
    for (int i = 0; i < 12; ++i) t.AddTick(100, 0, limit, "%%%fps/%%%limit", caption);
    EXPECT_EQ(caption, limit == 5 ? "5/5" : "10/5000");
  }
}

}  // namespace
}  // namespace kel
