// The interpreter as the state machine drives it.
#pragma once
#include "script/interpreter.h"
#include "shell/input.h"
#include "shell/shell_interfaces.h"

namespace kel {

// The player's clicks as the interpreter reads them, over the shell's input.
class ScriptInputAdapter final : public ScriptInput {
 public:
  explicit ScriptInputAdapter(TInput& input) : input_(input) {}
  bool LeftClicked() override { return input_.Clicked(kInputLeft); }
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
  // Key bindings fire through the input actions, which do not exist yet.
  bool BindingFired() override { return false; }
  void SetPendingCursorMotion(std::string_view motion) override {
    s_.PendingCursorMotion = std::string(motion);
  }
  void StartRunMode(int mode) override {
    s_.RunMode = static_cast<uint8_t>(mode);
    s_.FastMode = mode >= 2 && mode <= 5;
  }

  TKelScript& script() { return s_; }

 private:
  TKelScript& s_;
};

}  // namespace kel
