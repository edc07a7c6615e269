// Everything a windowed run needs from SDL2, made together: the video
// subsystem, the game window, its event pump and input, the game pad and the
// dialog host.
#pragma once
#include <memory>
#include <string>

#include "platform/sdl/sdl_dialog_host.h"
#include "platform/sdl/sdl_game_pad.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

namespace kel::platform {

class SdlPlatform {
 public:
  // Null with a reason when SDL's video cannot start (no display).
  static std::unique_ptr<SdlPlatform> Create(std::string* error);
  ~SdlPlatform();

  SdlWindow& window() { return *window_; }
  SdlInput& input() { return *input_; }
  SdlGamePad& pad() { return *pad_; }
  SdlDialogHost& dialogs() { return *dialogs_; }
  // The video driver in use ("x11", "wayland", "dummy", ...).
  std::string driver() const;

 private:
  SdlPlatform() = default;
  bool video_ = false;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlGamePad> pad_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<SdlDialogHost> dialogs_;
};

}  // namespace kel::platform
