/*
 * Drives TInput with a virtual clock, a scripted event source and a headless display, and checks
 * what a game tick would read from it. Keys are pushed to the source and show up at the next Poll,
 * while mouse and wheel events are also handed to HandleEvent, as some of their effects come
 * before a poll. Tick moves the clock and then polls, so press, hold, release and repeat are all
 * counted in polls at known times. The last test checks the key table by itself, in both
 * directions.
 */
#include "shell/input.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "shell/key_table.h"

namespace kel {
namespace {

using platform::InputEvent;
using K = InputEvent::Kind;

// Lets a test set the scale and offsets between window and game; the default maps window pixels
// one to one onto 800 by 600.
class MappedDisplay : public platform::HeadlessDisplay {
 public:
  platform::ViewMapping mapping{1.0, 0.0, 0.0, 800, 600};
  platform::ViewMapping Mapping() const override { return mapping; }
};

class InputTest : public testing::Test {
 protected:
  // input_ is declared after the clock, the source and the display, so they exist by the time it
  // is built on them.
  InputTest() : input_(clock_, source_, &display_) {}
  // One tick later.
  void Tick(int ms = 25) {
    // The clock moves before the poll, so the poll already sees the new time.
    clock_.Advance(static_cast<uint64_t>(ms));
    input_.Poll();
  }
  // Only pushes the event: a change shows in input_ after the next Tick, and several keys pushed
  // before it count as held together.
  void Key(int code, bool down) {
    InputEvent e;
    e.kind = down ? K::kKeyDown : K::kKeyUp;
    e.scancode = ScancodeOfVirtualKey(code);
    source_.Push(e);
  }
  void Mouse(K kind, int x, int y, platform::MouseButton b = platform::MouseButton::kLeft) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = b;
    source_.Push(e);
    std::vector<InputEvent> out;
    // Draining the source also takes key events still waiting from Key and hands them over in
    // their order.
    source_.PollEvents(out);
    for (const InputEvent& ev : out) input_.HandleEvent(ev);
  }
  platform::VirtualClock clock_{1000};
  platform::ScriptedInput source_;
  MappedDisplay display_;
  TInput input_;
};

TEST_F(InputTest, ModifiersMustMatchExactly) {
  struct Case {
    std::vector<int> held;
    int code;
    bool pressed;
  } cases[] = {
      {{'A'}, 'A', true},
      {{vk::kShift, 'A'}, 'A', false},  // a plain code does not match while Shift is held
      {{vk::kShift, 'A'}, kCodeShift | 'A', true},
      {{vk::kControl, vk::kShift, 'A'}, kCodeShift | 'A', false},
      {{vk::kControl, vk::kShift, 'A'}, kCodeCtrl | kCodeShift | 'A', true},
      {{vk::kMenu, 'A'}, kCodeAlt | 'A', true},
      {{'A'}, kCodeCtrl | 'A', false},
      {{vk::kControl, vk::kShift}, vk::kShift, true},  // Shift itself, whatever else is held
      {{vk::kShift}, vk::kLShift, true},
      {{vk::kMenu, vk::kControl}, vk::kControl, true},
  };
  for (const Case& c : cases) {
    for (int k : c.held) Key(k, true);
    Tick();
    EXPECT_EQ(input_.Pressed(c.code), c.pressed) << std::hex << c.code;
    EXPECT_EQ(input_.Held(c.code), c.pressed) << std::hex << c.code;
    // All keys are let go and polled once more, so that no modifier stays held into the next case.
    for (int k : c.held) Key(k, false);
    Tick();
  }
}

TEST_F(InputTest, AClickIsAReleaseNearThePress) {
  struct Case {
    int dx, dy;
    bool clicked;
  } cases[] = {{0, 0, true}, {15, -15, true}, {16, 0, false}, {0, -16, false}, {20, 20, false}};
  // The limit applies to each axis by itself and in both directions: 15 pixels off is still a
  // click, 16 is not.
  for (const Case& c : cases) {
    Mouse(K::kButtonDown, 100, 100);
    Tick();
    EXPECT_TRUE(input_.Pressed(kInputLeft));
    Mouse(K::kMouseMove, 100 + c.dx, 100 + c.dy);
    Mouse(K::kButtonUp, 100 + c.dx, 100 + c.dy);
    Tick();
    EXPECT_TRUE(input_.Released(kInputLeft));
    EXPECT_EQ(input_.Clicked(kInputLeft), c.clicked) << c.dx << "," << c.dy;
  }
  // Presses are counted whether or not a click came of them, so the five cases give 5.
  EXPECT_EQ(input_.PressCount(), 5);
}

TEST_F(InputTest, AReleaseOutsideTheWindowEndsTheHoldAtTheNextPoll) {
  Mouse(K::kButtonDown, 10, 10);
  Tick();
  Tick();
  EXPECT_TRUE(input_.Held(kInputLeft));
  EXPECT_EQ(input_.Modifiers() & kModLeft, kModLeft);
  // No button-up event is sent; only the state of the system's buttons tells the next poll that
  // the hold is over.
  source_.SetSystemButtons(0);  // let go outside: the window never heard of it
  Tick();
  EXPECT_TRUE(input_.Released(kInputLeft));
  EXPECT_FALSE(input_.Held(kInputLeft));
}

TEST_F(InputTest, ATapBetweenTwoTicksIsStillAClick) {
  Mouse(K::kButtonDown, 50, 60);
  Mouse(K::kButtonUp, 50, 60);
  // Both events came before this poll. It reports the press and leaves the release to the next
  // one, so a script that looks once a tick misses neither.
  Tick();
  EXPECT_TRUE(input_.Pressed(kInputLeft));
  Tick();
  EXPECT_TRUE(input_.Clicked(kInputLeft));
  Tick();
  EXPECT_FALSE(input_.Held(kInputLeft));
}

TEST_F(InputTest, RepeatStartsAfter750Milliseconds) {
  Key('Z', true);
  int pressed = 0;
  std::vector<int> repeatingAt;
  for (int t = 50; t <= 800; t += 50) {
    Tick(50);
    pressed += input_.Pressed('Z');
    if (input_.Repeating('Z')) repeatingAt.push_back(t);
    EXPECT_EQ(input_.PressedOrRepeating('Z'), t == 50 || t >= 800) << t;
  }
  EXPECT_EQ(pressed, 1);
  // Pressed at the first poll (50); 750 ms later is the poll at 800.
  EXPECT_EQ(repeatingAt, std::vector<int>({800}));
  Key('Z', false);
  Tick();
  EXPECT_TRUE(input_.Released('Z'));
  EXPECT_FALSE(input_.Repeating('Z'));
}

TEST_F(InputTest, NothingIsSeenFor500MillisecondsAfterAReset) {
  input_.Reset();
  EXPECT_EQ(input_.MouseX(), kNoMousePosition);
  Key('A', true);
  Mouse(K::kButtonDown, 5, 5);
  // The four polls at 100 to 400 ms see nothing although the key and the button are down; the
  // fifth falls on 500.
  for (int t = 100; t < 500; t += 100) {
    Tick(100);
    EXPECT_FALSE(input_.Held('A')) << t;
    EXPECT_FALSE(input_.Held(kInputLeft)) << t;
  }
  Tick(100);  // 500 ms: the pause is over
  // What was held down during the pause counts as newly pressed once it ends.
  EXPECT_TRUE(input_.Pressed('A'));
  EXPECT_TRUE(input_.Held(kInputLeft));
}

TEST_F(InputTest, WindowToGameCoordinates) {
  struct Case {
    platform::ViewMapping m;
    int wx, wy, gx, gy;
  } cases[] = {
      {{2.0, 0, 0, 800, 600}, 102, 40, 51, 20},
      {{2.0, 0, 0, 800, 600}, 101, 3, 50, 2},         // 50.5 and 1.5: halves to even
      {{2.0, 0, 0, 800, 600}, 1599, 1199, 799, 599},  // never beyond the last pixel
      {{2.0, 0, 0, 800, 600}, 5000, -40, 799, 0},
      {{2.0, -20.0, 0, 800, 600}, 40, 0, 0, 0},  // left bar of a letterboxed picture
      {{1.5, 0, -10.0, 800, 600}, 300, 30, 200, 10},
  };
  // A window position is divided by the scale, the offset in game pixels is added, and the result
  // is rounded and kept on the picture. For the last case y is 30 / 1.5 - 10 = 10; for x = 1599 at
  // scale 2, 799.5 rounds to 800 and is cut back to 799.
  for (const Case& c : cases) {
    display_.mapping = c.m;
    Mouse(K::kMouseMove, c.wx, c.wy);
    EXPECT_EQ(input_.MouseX(), c.gx) << c.wx;
    EXPECT_EQ(input_.MouseY(), c.gy) << c.wy;
  }
}

TEST_F(InputTest, WheelAndItsDirections) {
  InputEvent e;
  e.kind = K::kWheel;
  e.wheel = 2;
  input_.HandleEvent(e);
  // Wheel steps that arrive between two polls add up, 2 + 2 = 4, and the poll after them starts
  // from zero again.
  input_.HandleEvent(e);
  Tick();
  EXPECT_TRUE(input_.Pressed(kInputWheelUp));
  EXPECT_FALSE(input_.Held(kInputWheelDown));
  EXPECT_EQ(input_.WheelDelta(), 4);
  e.wheel = -1;
  input_.HandleEvent(e);
  Tick();
  EXPECT_TRUE(input_.Pressed(kInputWheelDown));
  EXPECT_TRUE(input_.Released(kInputWheelUp));
  Tick();
  EXPECT_EQ(input_.WheelDelta(), 0);
}

TEST_F(InputTest, WithoutTheFocusNothingReachesTheGame) {
  // Without the focus neither way in may work: the key read at the poll, nor the mouse events
  // handed over directly.
  display_.SetActive(false);
  Key('A', true);
  Mouse(K::kButtonDown, 5, 5);
  Mouse(K::kMouseMove, 70, 80);
  Tick();
  EXPECT_FALSE(input_.Held('A'));
  EXPECT_FALSE(input_.Held(kInputLeft));
  EXPECT_EQ(input_.MouseX(), kNoMousePosition);
}

TEST_F(InputTest, TheCursorHidesAfterAWhileWithoutMovement) {
  input_.SetCursorHideTime(5000);
  Mouse(K::kMouseMove, 1, 1);
  EXPECT_TRUE(display_.cursorVisible());
  Tick(4999);
  EXPECT_TRUE(display_.cursorVisible());
  // 4999 + 1 ms since the last movement reaches the 5000 set above, so the cursor hides on the
  // exact millisecond.
  Tick(1);
  EXPECT_FALSE(display_.cursorVisible());
  Mouse(K::kMouseMove, 2, 1);
  EXPECT_TRUE(display_.cursorVisible());
  Tick(6000);
  // No poll comes between this call and the check, so setting 0 has to show the hidden cursor by
  // itself.
  input_.SetCursorHideTime(0);  // the screens keep it visible
  EXPECT_TRUE(display_.cursorVisible());
}

TEST(KeyTable, KeysGiveTheCodesConfigurationFilesStore) {
  using namespace platform;
  // The third figure is the code shared by the left and right key of a modifier, such as 16 for
  // both Shifts; 0 means the key has none.
  struct Case {
    int scancode, vk, generic;
  } cases[] = {
      {kScanA, 'A', 0},
      {kScanZ, 'Z', 0},
      {kScan1, '1', 0},
      {kScan0, '0', 0},
      {kScanReturn, 13, 0},
      {kScanKpEnter, 13, 0},
      {kScanEscape, 27, 0},
      {kScanSpace, 32, 0},
      {kScanF1, 112, 0},
      {kScanF12, 123, 0},
      {kScanF24, 135, 0},
      {kScanUp, 38, 0},
      {kScanPageDown, 34, 0},
      {kScanKp0, 96, 0},
      {kScanKp9, 105, 0},
      {kScanLShift, 160, 16},
      {kScanRCtrl, 163, 17},
      {kScanLAlt, 164, 18},
      {kScanInternational4, 28, 0},
      {kScanSemicolon, 186, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOfScancode(c.scancode), c.vk) << c.scancode;
    EXPECT_EQ(GenericVirtualKeyOfScancode(c.scancode), c.generic) << c.scancode;
  }
  // Every code a key gives leads back to a key with that code.
  for (int vk = 1; vk < 256; ++vk) {
    const int sc = ScancodeOfVirtualKey(vk);
    // Codes without a key give scancode 0 and have nothing to lead back to.
    if (sc == 0) continue;
    const int back = VirtualKeyOfScancode(sc);
    // A shared code comes back through the generic table: 16 leads to one of the Shift keys, whose
    // own code differs.
    EXPECT_TRUE(back == vk || GenericVirtualKeyOfScancode(sc) == vk) << vk;
  }
  EXPECT_EQ(ScancodeOfVirtualKey(7), 0);
}

}  // namespace
}  // namespace kel
