// What the state machine (TKelSystem) needs of the parts it drives. The
// interpreter, the compositor and the system screens implement these, so
// the state machine does not depend on how they are built and can be tested
// with small stand-ins.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace kel {

// The interpreter as the shell drives it.
class ShellScript {
 public:
  virtual ~ShellScript() = default;
  // One tick of the script (input turned into actions when processInput).
  virtual void Step(int elapsedMs, bool processInput) = 0;
  // Queues this tick's picture (overlays: the windows and cursor layers).
  virtual void DrawFrame(bool interlace, bool overlays) = 0;
  // The pending system action (request code), 0 while a movie plays.
  virtual int Request() = 0;
  virtual bool FastMode() = 0;  // run modes 2 to 5
  virtual bool MoviePlaying() = 0;
  virtual void StopModes() = 0;
  // Remembers the start file and jumps to "@@TOP" of it.
  virtual void StartGame(std::string_view file) = 0;
  // Resets the game and jumps to "@@reset" of the start file.
  virtual void ResetGame() = 0;
  // The next tick runs with zero elapsed time (unless in a fast mode).
  virtual void HoldClock() = 0;
  // A key binding fired this tick (the view state returns to play).
  virtual bool BindingFired() = 0;
  // The motion the system cursor plays at the next tick in which time passes.
  virtual void SetPendingCursorMotion(std::string_view motion) = 0;
  // Starts run mode 1 to 5 when the script still allows it (the menu's
  // auto, skip and scene-skip choices).
  virtual void StartRunMode(int mode) = 0;
  // Back to the caller of the scene the script named, when it may; false
  // when it may not.
  virtual bool ReturnToScene() { return false; }
};

// Something drawn over the finished frame (the script-error screen).
class FrameOverlay {
 public:
  virtual ~FrameOverlay() = default;
  virtual void Draw(uint32_t* pixels, int width, int height, int stride) = 0;
};

// Hands finished frames to the display.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // The compositor's frame (full: every row, not only the changed bands),
  // with overlay drawn into it when given.
  virtual platform::PresentResult Present(bool full, FrameOverlay* overlay) = 0;
  // The renderer's target as it is, without composition (system screens).
  virtual platform::PresentResult PresentTarget(bool full) = 0;
};

// Saved games, as the quick save and load requests use them.
class GameSaves {
 public:
  virtual ~GameSaves() = default;
  virtual bool Exists(std::string_view file) = 0;  // in the save folder
  virtual bool Save(std::string_view file) = 0;
  virtual bool Load(std::string_view file) = 0;
  virtual void Remove(std::string_view file) = 0;
};

// A system screen that runs in its own state (menu, backlog, save, load).
class SystemScreen {
 public:
  virtual ~SystemScreen() = default;
  virtual void OpenScreen() = 0;
  // 0 while the screen stays open; otherwise its result.
  virtual int PollScreen(int elapsedMs) = 0;
  virtual void DrawScreen() = 0;
  virtual void CloseScreen() = 0;
  virtual void ResetScreen() = 0;
};

// A screen that runs modally (text editor, configuration dialog).
class ModalScreen {
 public:
  virtual ~ModalScreen() = default;
  // page: the configuration page (-1 the last shown); ignored by others.
  virtual void RunModal(int page) = 0;
};

}  // namespace kel
