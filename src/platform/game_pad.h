// A game pad: one stick and up to 16 buttons, polled.
#pragma once
#include <cstdint>

namespace kel::platform {

struct GamePadState {
  int x = 0;  // stick, -32768..32767, 0 inside the dead zone
  int y = 0;
  uint16_t buttons = 0;  // bit n: button n+1 down
};

class GamePad {
 public:
  virtual ~GamePad() = default;
  // Reads the first connected pad; false when none answered.
  virtual bool Poll(GamePadState& state) = 0;
  // Stick dead zone in percent of full deflection (0..100).
  virtual void SetDeadZone(int percent) = 0;
};

}  // namespace kel::platform
