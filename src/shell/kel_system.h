// TKelSystem: the engine's top object as the main loop sees it. It keeps the
// frame clock and runs the state machine: the play state advances the
// script, the other states run a dialog or a screen each, and the request
// code the script leaves after a tick chooses the next state.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shell/frame_clock.h"
#include "shell/shell_interfaces.h"

namespace kel {

class ErrorLog;
class TInput;
class ShellDialogs;
class TDirectXPack;

// State codes (stored values).
enum SystemState : uint8_t {
  kStateIdle = 0,
  kStateExitConfirm = 1,
  kStateExit = 2,
  kStateResetConfirm = 4,
  kStatePlay = 5,
  kStateTextEditor = 6,
  kStateMenu = 7,
  kStateBacklog = 8,
  kStateSaveScreen = 9,
  kStateLoadScreen = 10,
  kStateConfig = 11,
  kStateView = 12,
  kStateScriptError = 15,
};

// Request codes the script leaves for the shell.
enum ScriptRequest : int {
  kRequestNone = 0,
  kRequestExit = 1,
  kRequestExitAsk = 2,
  kRequestMenu = 3,
  kRequestBacklog = 4,
  kRequestScreenMode = 5,
  kRequestTextEditor = 6,
  kRequestView = 7,
  kRequestResetAsk = 8,
  kRequestSave = 9,
  kRequestLoad = 10,
  kRequestConfig = 11,
  kRequestQuickSave = 12,
  kRequestQuickLoad = 13,
  kRequestSelectLoad = 14,
  kRequestConfigVolume = 15,
  kRequestConfigVoice = 16,
  kRequestSceneReturn = 17,
};

// The parts the state machine drives; the required ones first.
struct SystemParts {
  ShellScript* script = nullptr;
  ScreenPresenter* presenter = nullptr;
  TInput* input = nullptr;
  ShellDialogs* dialogs = nullptr;
  TDirectXPack* display = nullptr;
  FrameOverlay* errorScreen = nullptr;  // draws the log's lines
  ErrorLog* log = nullptr;              // its flag starts the error screen
  GameSaves* saves = nullptr;           // the rest may be missing (not built yet)
  SystemScreen* menu = nullptr;
  SystemScreen* backlog = nullptr;
  SystemScreen* saveScreen = nullptr;
  SystemScreen* loadScreen = nullptr;
  ModalScreen* textEditor = nullptr;
  ModalScreen* config = nullptr;
};

struct SystemSettings {
  int fpsLimit = 40;
  bool interlace = false;
  int quickSaveMode = 0;
  std::string captionTemplate;  // CP932, "%%%fps" "%%%limit" "%%%cpu"
};

class TKelSystem {
 public:
  TKelSystem(platform::Clock& clock, const SystemParts& parts, const SystemSettings& settings);

  // One pass of the frame clock: 0 when no tick was due, else the state after
  // the tick (2: the program ends).
  int Tick();
  // The clock time at which the next tick is due; the main loop waits for
  // events until then (also while a movie plays: its pictures change with
  // the ticks).
  uint64_t NextTickDueMs();
  // Shows the cursor, applies the display mode and starts the script at
  // "@@TOP" of file; state 5.
  void StartScript(std::string_view file);
  void SetState(int state, int parameter = 0);
  void Reset();
  // The player asked to close the window: the close question unless exit was
  // decided. True when the window is to close; back to the title resets.
  bool CloseRequested(bool exitDecided);
  // Presents the frame; a display that cannot be rebuilt ends the engine
  // ("BackBufferResetERROR", see fatalKey).
  void Present(bool full);
  void Repaint() { Present(true); }

  void QuickSave();
  void QuickLoad();
  void SelectLoad();
  void SceneReturn();

  int state() const { return state_; }
  int tickCounter() const { return tickCounter_; }
  // Ticks run so far (passes in which one was due).
  int64_t ticks() const { return ticks_; }
  int stateParameter() const { return parameter_; }
  // Set when the engine must end with a message-table text (the key).
  const std::string& fatalKey() const { return fatalKey_; }
  FrameClock& frameClock() { return clock_; }
  SystemSettings& settings() { return settings_; }

  // Called with the new caption (CP932) once per second.
  void SetCaptionListener(std::function<void(const std::string&)> f) { onCaption_ = std::move(f); }
  // Flips the interlace row parity once per tick.
  void SetInterlaceFlip(std::function<void()> f) { flipInterlace_ = std::move(f); }
  // Acts on a menu result other than 0 (the menu issue's table); without one
  // every result goes back to play.
  void SetMenuHandler(std::function<void(int)> f) { onMenu_ = std::move(f); }

 private:
  void PlayTick(int elapsed);
  void ScreenTick(int elapsed);
  void ErrorTick();
  void ModalTick(ModalScreen* screen);
  void ActOnRequest(int request);
  void ActOnMenuResult(int result);
  void BackToPlay(bool holdClock);
  SystemScreen* ScreenOf(int state) const;
  bool Active() const;
  void Fatal(std::string_view key);
  void LogMissingScreen(int state);

  FrameClock clock_;
  SystemParts parts_;
  SystemSettings settings_;
  CaptionStats caption_;
  int state_ = kStateIdle;
  int tickCounter_ = 0;
  int64_t ticks_ = 0;
  int parameter_ = 0;
  std::string fatalKey_;
  std::function<void(const std::string&)> onCaption_;
  std::function<void()> flipInterlace_;
  std::function<void(int)> onMenu_;
};

}  // namespace kel
