#include "shell/joy_to_mouse.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "shell/key_table.h"

namespace kel {
namespace {

class FakePad : public platform::GamePad {
 public:
  platform::GamePadState state;
  bool connected = true;
  int deadZone = -1;
  bool Poll(platform::GamePadState& s) override {
    s = state;
    return connected;
  }
  void SetDeadZone(int percent) override { deadZone = percent; }
};

class JoyTest : public testing::Test {
 protected:
  JoyTest() : input_(clock_, source_, &display_), joy_(pad_, input_) {
    display_.SetMode({800, 600, false});
  }
  // The pad is polled, then a tick reads the input.
  void Step(uint64_t ms = 20) {
    clock_.Advance(ms);
    joy_.Update(clock_.NowMs());
    input_.Poll();
  }
  void Load(const char* text) { ASSERT_TRUE(joy_.LoadSettings(std::string_view(text))); }
  platform::VirtualClock clock_{0};
  platform::ScriptedInput source_;
  platform::HeadlessDisplay display_;
  TInput input_;
  FakePad pad_;
  TJoyToMouse joy_;
};

TEST_F(JoyTest, SettingsAndTheirDefaults) {
  EXPECT_EQ(joy_.assignment(0), TJoyToMouse::kUnassigned);
  EXPECT_FALSE(joy_.LoadSettings(std::nullopt));
  Load("Button1=-1\r\nbutton16 = 321\nSpeed=800\nButton2=oops\n");
  EXPECT_EQ(joy_.assignment(0), -1);
  EXPECT_EQ(joy_.assignment(15), 321);
  EXPECT_EQ(joy_.assignment(1), 0);  // not a number
  EXPECT_EQ(joy_.assignment(2), 0);  // missing
  EXPECT_EQ(joy_.speed(), 800);
  EXPECT_EQ(joy_.deadZone(), 10);
  EXPECT_EQ(pad_.deadZone, 10);
}

TEST_F(JoyTest, ButtonsBecomeMouseButtonsWheelStepsAndKeys) {
  Load("Button1=-1\nButton2=-2\nButton3=-6\nButton4=-7\nButton5=321\nButton6=65\n");
  struct Case {
    uint16_t buttons;
    int code;      // held while the pad button is down
    int released;  // as the release reads (Ctrl is let go together with A)
  } cases[] = {
      {1u << 0, kInputLeft, kInputLeft},
      {1u << 1, kInputRight, kInputRight},
      {1u << 4, kCodeCtrl | 'A', 'A'},  // 0x141: Ctrl+A
      {1u << 5, 'A', 'A'},
  };
  for (const Case& c : cases) {
    pad_.state.buttons = c.buttons;
    Step();
    EXPECT_TRUE(input_.Pressed(c.code)) << std::hex << c.code;
    Step();
    EXPECT_TRUE(input_.Held(c.code)) << std::hex << c.code;
    pad_.state.buttons = 0;
    Step();
    EXPECT_TRUE(input_.Released(c.released)) << std::hex << c.code;
  }
  pad_.state.buttons = 1u << 2;
  Step();
  EXPECT_TRUE(input_.Pressed(kInputWheelUp));
  Step();  // a wheel step acts on the press only
  EXPECT_FALSE(input_.Held(kInputWheelUp));
  pad_.state.buttons = 1u << 3;
  Step();
  EXPECT_EQ(input_.WheelDelta(), -1);
}

TEST_F(JoyTest, BeforeAnySettingsTheButtonsDoNothing) {
  pad_.state.buttons = 0xFFFF;
  Step();
  for (int code = 0; code < kInputCount; ++code) EXPECT_FALSE(input_.Held(code)) << code;
  EXPECT_EQ(input_.Modifiers(), 0);
}

TEST_F(JoyTest, TheStickMovesThePointerEvenWhenPushedGently) {
  Load("Speed=400\n");
  platform::InputEvent e;
  e.kind = platform::InputEvent::Kind::kMouseMove;
  e.x = 100;
  e.y = 100;
  input_.HandleEvent(e);
  pad_.state.x = 32767;  // full right: 400 pixels a second
  Step(15);
  Step(15);
  EXPECT_EQ(input_.WindowX(), 112);
  pad_.state.x = 0;
  pad_.state.y = -3277;                    // a tenth up: 40 a second, less than a pixel per poll
  for (int i = 0; i < 100; ++i) Step(15);  // 1.5 s
  EXPECT_EQ(input_.WindowX(), 112);
  EXPECT_EQ(input_.WindowY(), 40);
  EXPECT_EQ(input_.MouseY(), 40);
  pad_.state.y = 32767;
  for (int i = 0; i < 200; ++i) Step(15);  // the pointer stays on the picture
  EXPECT_EQ(input_.WindowY(), 599);
}

TEST_F(JoyTest, ThePadIsConfinedToOurFocusedWindow) {
  Load("Button1=-1\nButton2=65\n");
  display_.SetActive(false);
  pad_.state.buttons = 3;
  pad_.state.x = 32767;
  Step();
  Step();
  EXPECT_FALSE(input_.Held(kInputLeft));
  EXPECT_FALSE(input_.Held('A'));
  EXPECT_EQ(input_.WindowX(), 0);
  // Focus back: the buttons held now act; focus away again lets go of them.
  display_.SetActive(true);
  pad_.state.x = 0;
  Step();
  EXPECT_TRUE(input_.Held('A'));
  display_.SetActive(false);
  Step();
  display_.SetActive(true);
  pad_.state.buttons = 0;
  Step();
  EXPECT_FALSE(input_.Held('A'));
  EXPECT_FALSE(input_.Held(kInputLeft));
}

}  // namespace
}  // namespace kel
