// Keyboard, mouse and window events as the engine sees them. The source is
// drained once per pass of the main loop; the engine keeps its own snapshot
// (shell/input.h).
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/key_codes.h"

namespace kel::platform {

enum class MouseButton : uint8_t { kLeft = 0, kRight = 1, kMiddle = 2 };

struct InputEvent {
  enum class Kind : uint8_t {
    kMouseMove,   // x, y
    kButtonDown,  // button, x, y
    kButtonUp,    // button, x, y
    kWheel,       // wheel: steps, positive away from the player (up)
    kKeyDown,     // scancode (key repeats of a held key are not reported)
    kKeyUp,       // scancode
    kFocusGained,
    kFocusLost,
    kCloseRequested,  // the player asked to close the window
  };
  Kind kind = Kind::kMouseMove;
  MouseButton button = MouseButton::kLeft;
  int x = 0;  // window coordinates (ViewMapping turns them into game ones)
  int y = 0;
  int wheel = 0;
  int scancode = 0;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last call.
  virtual void PollEvents(std::vector<InputEvent>& out) = 0;
  // Keys held now, by scancode (empty while the window has no focus).
  virtual void KeyboardState(std::bitset<kScancodeCount>& down) = 0;
  // Mouse buttons held now as the system sees them, bit 0 left, 1 right,
  // 2 middle, also when the pointer is outside the window.
  virtual uint32_t MouseButtonsDown() = 0;
  // True while the window has the input focus.
  virtual bool Focused() = 0;
  // Blocks until an event arrives or clock reaches deadlineMs, whichever is
  // first (the event is handed out by the next PollEvents). A source without
  // events of its own sleeps to the deadline.
  virtual void WaitForEvents(Clock& clock, uint64_t deadlineMs) { clock.SleepUntilMs(deadlineMs); }
};

}  // namespace kel::platform
