// The interpreter as the state machine drives it.
#pragma once
#include "script/interpreter.h"
#include "shell/input.h"
#include "shell/shell_interfaces.h"

namespace kel {

// The player's input as the interpreter reads it, over the shell's input.
class ScriptInputAdapter final : public ScriptInput {
 public:
  explicit ScriptInputAdapter(TInput& input) : input_(input) {}
  bool Pressed(int code) override { return input_.Pressed(code); }
  bool Clicked(int code) override { return input_.Clicked(code); }
  bool Repeating(int code) override { return input_.Repeating(code); }
  int32_t PointerX() override { return input_.MouseX(); }
  int32_t PointerY() override { return input_.MouseY(); }

 private:
  TInput& input_;
};

class ScriptAdapter : public ShellScript {
 public:
  explicit ScriptAdapter(TKelScript& script) : s_(script) {}

  void Step(int elapsedMs, bool processInput) override { s_.Step(elapsedMs, processInput); }
  void DrawFrame(bool interlace, bool overlays) override { s_.DrawFrame(interlace, overlays); }
  int Request() override { return s_.ShellRequest(); }
  bool FastMode() override { return s_.RunMode >= 2 && s_.RunMode <= 5; }
  bool MoviePlaying() override { return s_.WaitState == kWaitMovie; }
  void StopModes() override { s_.StopModes(); }
  void StartGame(std::string_view file) override { s_.StartGame(file); }
  void ResetGame() override { s_.ResetGame(); }
  // The next tick's elapsed time counts as 0 (its TimeFreeze runs down by one
  // at the start of the tick, so 2 covers exactly the next one).
  void HoldClock() override {
    if (!FastMode()) s_.TimeFreeze = 2;
  }
  // A key binding of the settings fired in this tick's input.
  bool BindingFired() override { return s_.PollInput() != InputAction::kNone; }
  bool ReturnToScene() override { return s_.ReturnToScene(); }
  void SetPendingCursorMotion(std::string_view motion) override {
    s_.PendingCursorMotion = std::string(motion);
  }
  // The menu's run modes, when the script allows them now.
  void StartRunMode(int mode) override {
    switch (mode) {
      case 1:
        if (s_.CanAuto()) s_.RunMode = 1;
        break;
      case 2:
        if (s_.CanSkip()) s_.RunMode = 2;
        break;
      case 3:
        if (s_.CanLogSkip()) s_.RunMode = 3;
        break;
      case 4:
      case 5:
        s_.StartSceneSkip(mode == 5);
        break;
      default:
        break;
    }
    s_.FastMode = s_.InFastRunMode();
  }

  TKelScript& script() { return s_; }

 private:
  TKelScript& s_;
};

}  // namespace kel
