// The shell's dialogs drawn with Dear ImGui over the game picture, each one
// a modal loop of its own: the game does not tick while it is open. Keys:
// Tab or the arrows move the focus, Enter or Space choose, Escape closes;
// a pad's A button chooses, B closes, its directions move the focus.
#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/dialog_host.h"
#include "platform/sdl/imgui_layer.h"

namespace kel::platform {

class SdlWindow;

class SdlDialogHost : public DialogHost {
 public:
  explicit SdlDialogHost(SdlWindow& window);
  int Run(const DialogRequest& request) override;

  // Called once per frame of an open dialog after its events (tests use it
  // to feed events; nothing else needs it).
  void SetFrameHook(std::function<void(int frame)> hook) { frameHook_ = std::move(hook); }
  const ImGuiLayer& layer() const { return layer_; }
  // Where the open dialog's buttons were last drawn, in window coordinates.
  const std::vector<SDL_Rect>& buttonRects() const { return buttonRects_; }

 private:
  SdlWindow& window_;
  ImGuiLayer layer_;
  std::function<void(int)> frameHook_;
  std::vector<SDL_Rect> buttonRects_;
};

}  // namespace kel::platform
