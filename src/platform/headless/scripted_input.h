// Scripted input for headless runs (`kel run --headless --input FILE`).
//
// One event per line, "TICK WORD ARGUMENTS"; blank lines and lines starting
// with '#' are ignored. TICK counts ticks from 1 (as --frames and
// --dump-frame do); an event of tick T reaches the engine just before tick T
// reads its input. Coordinates are game pixels. BUTTON is left, right or
// middle (left when omitted); VK is a virtual-key code as the configuration
// files store it, decimal or 0x hexadecimal (65 is A, 13 Enter, 16 Shift).
//
//   T move X Y             the pointer goes to (X, Y)
//   T click X Y [BUTTON]   pointer to (X, Y), BUTTON down at T, up at T+1
//   T down X Y [BUTTON]    pointer to (X, Y), BUTTON down
//   T up X Y [BUTTON]      pointer to (X, Y), BUTTON up (outside the picture too)
//   T wheel N              N wheel steps, positive away from the player (up)
//   T key VK               key down at T, up at T+1
//   T keydown VK           key down (held until its keyup)
//   T keyup VK
//   T focus on|off         the window gains or loses the input focus
//   T close                the player closes the window
//   T pad N                game pad button N (1-16) down at T, up at T+1
//   T paddown N            pad button N down (held until its padup)
//   T padup N
//   T stick X Y            the pad's stick at X, Y (-32768..32767) from T on
//
// A held key or button repeats after 750 ms (keydown, then keyup later).
// Modifiers are keys like any other: "T keydown 16" holds Shift. The pad
// acts only in games that use it (UseGamePad=1 in GameData\System\config.txt),
// through its assignments in config_pad.txt, as a pad in a window does.
//
// The engine ignores input for 500 ms after every reset, the start of a game
// included: at the default 25 ms per tick, events before tick 21 are lost.
#pragma once
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_pad.h"
#include "platform/input_source.h"

namespace kel::platform {

struct ScriptedEvent {
  InputEvent event;
  int vk = 0;  // the code the line gave for key events
  // Pad events change the pad's state instead of the window's.
  enum class Pad : uint8_t { kNone, kButton, kStick } pad = Pad::kNone;
  int padButton = 0;  // 0-15
  bool padDown = false;
  int stickX = 0, stickY = 0;
};

// Parses a script. scancodeOf turns a VK into the key's scancode (0 when no
// key has that code). False with "line N: reason" in error on a bad line.
bool ParseScriptedInput(std::string_view text, const std::function<int(int vk)>& scancodeOf,
                        std::map<int, std::vector<ScriptedEvent>>& byTick, std::string* error);

class ScriptedInput : public InputSource {
 public:
  ScriptedInput() = default;
  explicit ScriptedInput(std::map<int, std::vector<ScriptedEvent>> byTick)
      : byTick_(std::move(byTick)) {}

  // Delivers the events of tick (they are returned by the next PollEvents).
  void BeginTick(int tick);
  // Queues one event now (tests).
  void Push(const InputEvent& event);

  void PollEvents(std::vector<InputEvent>& out) override;
  void KeyboardState(std::bitset<kScancodeCount>& down) override;
  uint32_t MouseButtonsDown() override { return buttons_; }
  bool Focused() override { return focused_; }

  // Test controls: the system's view of the buttons can differ from the
  // events (a release outside the window that never reached it).
  void SetSystemButtons(uint32_t buttons) { buttons_ = buttons; }
  int lastTick() const { return byTick_.empty() ? 0 : byTick_.rbegin()->first; }

  // The scripted game pad (always connected).
  GamePad& Pad() { return pad_; }

 private:
  class ScriptedPad final : public GamePad {
   public:
    bool Poll(GamePadState& state) override {
      state = state_;
      return true;
    }
    void SetDeadZone(int) override {}
    GamePadState state_;
  };

  void Apply(const InputEvent& e);
  void ApplyPad(const ScriptedEvent& e);

  std::map<int, std::vector<ScriptedEvent>> byTick_;
  std::vector<InputEvent> pending_;
  std::bitset<kScancodeCount> keys_;
  uint32_t buttons_ = 0;
  bool focused_ = true;
  ScriptedPad pad_;
};

}  // namespace kel::platform
