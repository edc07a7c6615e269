// The game pad over SDL2: the first connected pad, through the game
// controller API when SDL knows its layout (left stick, buttons in SDL's
// order A, B, X, Y, Back, Guide, Start, stick clicks, shoulders, the four
// directions, Misc), else through the joystick API (axes 0 and 1, buttons 0
// to 15). Only read while SDL is pumping events for our window.
#pragma once
#include <SDL.h>

#include "platform/game_pad.h"

namespace kel::platform {

class SdlGamePad : public GamePad {
 public:
  SdlGamePad();
  ~SdlGamePad() override;
  SdlGamePad(const SdlGamePad&) = delete;
  SdlGamePad& operator=(const SdlGamePad&) = delete;

  bool Poll(GamePadState& state) override;
  void SetDeadZone(int percent) override;
  // Pads plugged in or out.
  void HandleEvent(const SDL_Event& e);

 private:
  void OpenFirst();
  void Close();

  bool subsystem_ = false;
  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;  // the controller's own, or a plain joystick
  SDL_JoystickID id_ = -1;
  int deadZone_ = 10;
};

}  // namespace kel::platform
