/*
 * Turns text scripts of timed input into events and plays them back through ScriptedInput. Parsing
 * is judged by looking into the map from tick to events. Playback is judged by starting a tick
 * with BeginTick and then reading the queued events, the held keys and buttons, the focus or the
 * pad, so BeginTick has to come before the reads for its tick. Key codes pass through a small fake
 * table, which keeps the expected scancodes independent of a real keyboard.
 */
#include <gtest/gtest.h>

#include "platform/headless/scripted_input.h"

namespace kel::platform {
namespace {

using K = InputEvent::Kind;

// 'A' (65, or 0x41) gives 4, the other capitals follow in order, and 13 gives 40. Other codes give
// 0, which the parser takes as having no key: see the case "3 key 7" below.
int FakeScancode(int vk) { return (vk >= 'A' && vk <= 'Z') ? 4 + (vk - 'A') : vk == 13 ? 40 : 0; }

std::map<int, std::vector<ScriptedEvent>> Parse(std::string_view text) {
  std::map<int, std::vector<ScriptedEvent>> byTick;
  std::string error;
  EXPECT_TRUE(ParseScriptedInput(text, FakeScancode, byTick, &error)) << error;
  return byTick;
}

TEST(ScriptedInput, LinesBecomeEventsAtTheirTicks) {
  // The text mixes a comment, a blank line, a CRLF ending and a last line without a newline; none
  // of them may upset the parse.
  auto t = Parse(
      "# a comment\n"
      "\n"
      "3 move 10 20\r\n"
      "5 click 100 200\n"
      "7 down 1 2 right\n"
      "8 up -5 -5 right\n"
      "9 wheel -2\n"
      "10 key 0x41\n"
      "12 keydown 13\n"
      "13 keyup 13\n"
      "14 focus off\n"
      "15 close");
  ASSERT_EQ(t[3].size(), 1u);
  EXPECT_EQ(t[3][0].event.kind, K::kMouseMove);
  EXPECT_EQ(t[3][0].event.x, 10);
  // A click is the pointer moving there and pressing at its tick, releasing
  // at the next.
  ASSERT_EQ(t[5].size(), 2u);
  EXPECT_EQ(t[5][1].event.kind, K::kButtonDown);
  EXPECT_EQ(t[5][1].event.button, MouseButton::kLeft);
  ASSERT_EQ(t[6].size(), 1u);
  EXPECT_EQ(t[6][0].event.kind, K::kButtonUp);
  EXPECT_EQ(t[6][0].event.y, 200);
  // Down and up lines also give two events, so the button event is at index 1.
  EXPECT_EQ(t[7][1].event.button, MouseButton::kRight);
  EXPECT_EQ(t[8][1].event.kind, K::kButtonUp);
  EXPECT_EQ(t[8][1].event.x, -5);
  EXPECT_EQ(t[9][0].event.wheel, -2);
  EXPECT_EQ(t[10][0].event.kind, K::kKeyDown);
  EXPECT_EQ(t[10][0].event.scancode, 4);
  // The key line at tick 10 presses there and releases one tick later, as a click does.
  EXPECT_EQ(t[11][0].event.kind, K::kKeyUp);
  EXPECT_EQ(t[12][0].event.scancode, 40);
  EXPECT_EQ(t[13][0].event.kind, K::kKeyUp);
  EXPECT_EQ(t[14][0].event.kind, K::kFocusLost);
  EXPECT_EQ(t[15][0].event.kind, K::kCloseRequested);
}

TEST(ScriptedInput, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"0 move 1 2", "line 1: the tick must be a number from 1 on"},
      {"# ok\nx move 1 2", "line 2: the tick must be a number from 1 on"},
      {"3", "line 1: an event word must follow the tick"},
      {"3 jump 1 2", "line 1: unknown event 'jump'"},
      {"3 move 1", "line 1: usage: TICK move X Y"},
      {"3 click 1 2 left extra", "line 1: usage: TICK click X Y [left|right|middle]"},
      {"3 click 1 2 thumb", "line 1: the button is left, right or middle"},
      {"3 click a 2", "line 1: X and Y must be numbers"},
      {"3 key 7", "line 1: no key has the code 7"},
      {"3 key 99999999999", "line 1: usage: TICK key VK"},
      {"3 wheel 0", "line 1: usage: TICK wheel N (N not 0)"},
      {"3 focus maybe", "line 1: usage: TICK focus on|off"},
      {"3 pad 0", "line 1: usage: TICK pad N (a pad button 1 to 16)"},
      {"3 paddown 17", "line 1: usage: TICK paddown N (a pad button 1 to 16)"},
      {"3 stick 1", "line 1: usage: TICK stick X Y (each -32768 to 32767)"},
      {"3 stick 0 32768", "line 1: usage: TICK stick X Y (each -32768 to 32767)"},
  };
  for (const Case& c : cases) {
    std::map<int, std::vector<ScriptedEvent>> t;
    std::string error;
    EXPECT_FALSE(ParseScriptedInput(c.text, FakeScancode, t, &error)) << c.text;
    // Searching from position 0 can match only at the start: the message must begin with the
    // expected text but may go on after it.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
  }
}

TEST(ScriptedInput, StateFollowsTheDeliveredEvents) {
  ScriptedInput in(Parse("2 keydown 65\n2 down 5 5\n3 focus off\n4 focus on\n"));
  std::vector<InputEvent> out;
  std::bitset<kScancodeCount> keys;
  in.BeginTick(1);
  in.PollEvents(out);
  EXPECT_TRUE(out.empty());
  in.BeginTick(2);
  in.PollEvents(out);
  // One event from the key line, two from the button line.
  EXPECT_EQ(out.size(), 3u);
  in.KeyboardState(keys);
  EXPECT_TRUE(keys[4]);
  EXPECT_EQ(in.MouseButtonsDown(), 1u);
  // Losing the focus drops the held keys, as a real window does.
  in.BeginTick(3);
  // No PollEvents for this tick: BeginTick alone has already changed the state.
  in.KeyboardState(keys);
  EXPECT_FALSE(keys.any());
  EXPECT_FALSE(in.Focused());
  in.BeginTick(4);
  in.KeyboardState(keys);
  // The script holds no keyup for 65, yet getting the focus back does not press the key again.
  EXPECT_FALSE(keys.any());
  EXPECT_TRUE(in.Focused());
}

TEST(ScriptedInput, PadLinesDriveThePadNotTheWindow) {
  ScriptedInput in(Parse("2 pad 1\n2 stick -32768 100\n3 paddown 16\n5 padup 16\n"));
  GamePadState s;
  std::vector<InputEvent> out;
  // "pad 1" sets bit 0 for tick 2 alone, while "paddown 16" sets bit 15 (0x8000) until the padup
  // at tick 5. The stick keeps its last position.
  const struct {
    int tick;
    uint16_t buttons;
    int x;
  } ticks[] = {{1, 0, 0}, {2, 0x0001, -32768}, {3, 0x8000, -32768}, {4, 0x8000, -32768},
               {5, 0, -32768}};
  for (const auto& t : ticks) {
    in.BeginTick(t.tick);
    ASSERT_TRUE(in.Pad().Poll(s));
    EXPECT_EQ(s.buttons, t.buttons) << t.tick;
    EXPECT_EQ(s.x, t.x) << t.tick;
  }
  EXPECT_EQ(s.y, 100);
  in.PollEvents(out);
  EXPECT_TRUE(out.empty()) << "the window sees nothing of the pad";
}

}  // namespace
}  // namespace kel::platform
