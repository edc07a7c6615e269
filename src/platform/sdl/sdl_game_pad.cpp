/*
 * Reads one pad at a time into a GamePadState: stick position and a mask of held buttons.
 * OpenFirst picks a device, HandleEvent replaces it when it is unplugged, and Poll samples
 * whatever is open. joystick_ is set for both kinds of pad and controller_ only for those SDL has
 * a layout for, which is how Poll and Close tell them apart.
 */
#include "platform/sdl/sdl_game_pad.h"

#include <algorithm>
#include <cstdlib>

namespace kel::platform {

SdlGamePad::SdlGamePad() {
  subsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (subsystem_) OpenFirst();
}

SdlGamePad::~SdlGamePad() {
  // The handle must be closed while the subsystem is still up.
  Close();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamePad::OpenFirst() {
  if (joystick_ || !subsystem_) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i)) {
      controller_ = SDL_GameControllerOpen(i);
      if (controller_) joystick_ = SDL_GameControllerGetJoystick(controller_);
    } else {
      joystick_ = SDL_JoystickOpen(i);
    }
    if (joystick_) {
      id_ = SDL_JoystickInstanceID(joystick_);
      return;
    }
  }
}

void SdlGamePad::Close() {
  // A controller owns its joystick, so only one of the two is closed.
  if (controller_)
    SDL_GameControllerClose(controller_);
  else if (joystick_)
    SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
  id_ = -1;
}

void SdlGamePad::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_JOYDEVICEADDED || e.type == SDL_CONTROLLERDEVICEADDED) {
    OpenFirst();
  } else if (e.type == SDL_JOYDEVICEREMOVED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Removal events carry an instance ID, not a device index. When SDL reports one unplugging as
    // both a joystick and a controller event, the second no longer matches id_.
    if (e.jdevice.which == id_) {
      Close();
      OpenFirst();
    }
  }
}

void SdlGamePad::SetDeadZone(int percent) { deadZone_ = std::clamp(percent, 0, 100); }

bool SdlGamePad::Poll(GamePadState& state) {
  state = {};
  if (!joystick_ || !SDL_JoystickGetAttached(joystick_)) return false;
  int x, y;
  if (controller_) {
    x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
    y = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
    for (int b = 0; b < 16 && b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(b)))
        state.buttons |= static_cast<uint16_t>(1u << b);
  } else {
    x = SDL_JoystickNumAxes(joystick_) > 0 ? SDL_JoystickGetAxis(joystick_, 0) : 0;
    y = SDL_JoystickNumAxes(joystick_) > 1 ? SDL_JoystickGetAxis(joystick_, 1) : 0;
    const int n = std::min(16, SDL_JoystickNumButtons(joystick_));
    for (int b = 0; b < n; ++b)
      if (SDL_JoystickGetButton(joystick_, b)) state.buttons |= static_cast<uint16_t>(1u << b);
  }
  // At 10 percent the limit is 3276: an axis at 3275 reads 0, while 3276 passes through unscaled.
  // Each axis is tested by itself.
  const int limit = 32768 * deadZone_ / 100;
  state.x = std::abs(x) < limit ? 0 : x;
  state.y = std::abs(y) < limit ? 0 : y;
  return true;
}

}  // namespace kel::platform
