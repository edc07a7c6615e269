// The shell's dialogs drawn with Dear ImGui over the game picture, each one
// a modal loop of its own: the game does not tick while it is open. Keys:
// Tab or the arrows move the focus, Enter or Space choose, Escape closes;
// a pad's A button chooses, B closes, its directions move the focus.
#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialog_host.h"
#include "platform/sdl/imgui_layer.h"

namespace kel::platform {

class SdlWindow;

class SdlDialogHost : public DialogHost {
 public:
  explicit SdlDialogHost(SdlWindow& window);
  int Run(const DialogRequest& request) override;
  // The text input: typing (with the system's input method) edits the
  // field, Enter or OK confirms when the check accepts, Escape, Cancel or
  // closing the window cancels.
  TextInputResult RunTextInput(const TextInputRequest& request) override;

  // Called once per frame of an open dialog after its events (tests use it
  // to feed events; nothing else needs it).
  void SetFrameHook(std::function<void(int frame)> hook) { frameHook_ = std::move(hook); }
  const ImGuiLayer& layer() const { return layer_; }
  // Where the open dialog's buttons were last drawn, in window coordinates.
  const std::vector<SDL_Rect>& buttonRects() const { return buttonRects_; }
  // The refusal the text input shows now (empty when none).
  const std::string& textRefusal() const { return refusal_; }

 private:
  SdlWindow& window_;
  ImGuiLayer layer_;
  std::function<void(int)> frameHook_;
  std::vector<SDL_Rect> buttonRects_;
  std::string refusal_;
  int textInputs_ = 0;  // text inputs shown so far

  // The window events every dialog answers (others are left alone); closed
  // is set when the window is to close.
  void WindowEvent(const SDL_Event& e, bool& closed);
  // The game picture dimmed behind the dialog, the dialog over it, shown.
  void Present();
};

}  // namespace kel::platform
