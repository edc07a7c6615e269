// Keyboard, mouse and window events over SDL2. PollEvents is the window's
// event pump: window and render events go to the window, pad arrivals to the
// pad, and the rest becomes InputEvents.
#pragma once
#include <SDL.h>

#include <bitset>

#include "platform/input_source.h"

namespace kel::platform {

class SdlWindow;
class SdlGamePad;

class SdlInput : public InputSource {
 public:
  SdlInput(SdlWindow& window, SdlGamePad* pad);

  void PollEvents(std::vector<InputEvent>& out) override;
  void KeyboardState(std::bitset<kScancodeCount>& down) override;
  uint32_t MouseButtonsDown() override;
  bool Focused() override;
  // Waits on the X connection until an event comes or exactly to the
  // deadline; with other video drivers in SDL's event queue until about a
  // millisecond before the deadline, then asleep to the deadline itself. No
  // busy loop, and the tick that follows comes on time.
  void WaitForEvents(Clock& clock, uint64_t deadlineMs) override;

  // One SDL event (PollEvents calls it for each; tests may too).
  void Handle(const SDL_Event& e, std::vector<InputEvent>& out);

 private:
  SdlWindow& window_;
  SdlGamePad* pad_;
  bool globalMouse_ = false;  // the driver can tell the buttons outside the window
  std::bitset<kScancodeCount> keys_;
  std::vector<InputEvent> waited_;  // events that ended a wait, not yet handed out
  // The X connection's file descriptor (-1 under other video drivers).
  int WindowSystemFd();
  int fd_ = -1;
  bool fdKnown_ = false;
  uint32_t buttons_ = 0;
};

}  // namespace kel::platform
