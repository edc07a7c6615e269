// The script interpreter and owner of the running game's state: it runs the
// command texts the reader hands out, offers each command to the core groups
// in a fixed order and then to the objects in scope, and advances one tick
// at a time.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/calculation.h"
#include "script/input_actions.h"
#include "script/label_log.h"
#include "script/log_data.h"
#include "script/reader.h"
#include "script/run_stack.h"
#include "script/script_context.h"
#include "script/script_members.h"
#include "script/text_dialog.h"
#include "script/word_buf.h"

namespace kel {

// Wait states (stored in saved games).
enum WaitStateCode : uint8_t {
  kWaitNone = 0,
  kWaitTime = 1,
  kWaitClick = 2,
  kWaitStopwatch = 3,
  kWaitSoundPos = 4,
  kWaitMessage = 5,
  kWaitPage = 6,
  kWaitButton = 7,
  kWaitSoundEnd = 8,
  kWaitMovie = 9,
};

class TKelScript {
 public:
  // Command texts per tick: the default budget and the one of fast modes.
  static constexpr int32_t kDefaultLinesPerTick = 256;
  static constexpr int kFastModeLines = 2049;
  // Bounds that keep a runaway script from exhausting memory or the stack.
  static constexpr int32_t kMaxSubroutineDepth = 1024;
  static constexpr size_t kMaxRunStackFrames = 8192;
  static constexpr int kMaxExecuteNesting = 32;

  // The context outlives the interpreter.
  explicit TKelScript(ScriptContext& context);
  ~TKelScript();
  TKelScript(const TKelScript&) = delete;
  TKelScript& operator=(const TKelScript&) = delete;

  // Declares the predeclared variables and resets the state; the members
  // installed before are used from here on.
  bool Init();

  // Executes one command text.
  void ExecuteLine(std::string_view text);
  // Executes every backslash command of text (the engine's own commands:
  // jumps on clicks, reset, game start, button scripts).
  void ExecuteText(std::string_view text);
  // One tick.
  void Step(int32_t elapsed, bool processInput);
  void DrawFrame(bool interlace, bool drawOverlays);
  void ResetState();
  void ResetGame();
  // Starts the game at "@@TOP" of scriptName (the shell calls this).
  void StartGame(std::string_view scriptName);
  void StopModes();
  // A click while the interpreter waits for a movie (WaitState 9): during a
  // scene skip, with movies switched off, or inside the movie's picture after
  // 1500 ms of it, the movie stops and the wait ends; a click in a run mode
  // ends the mode.
  void MovieWaitClick(int32_t x, int32_t y);
  // The skip modes (RunMode 2 to 5): many command texts a tick, and neither
  // the clock nor the drawing is held.
  bool InFastRunMode() const { return RunMode >= 2 && RunMode <= 5; }
  // Unless in a fast mode, the next tick's elapsed time counts as 0
  // (TimeFreeze counts down at the start of a tick, so 2 covers exactly the
  // next one).
  void FreezeNextTick() {
    if (!InFastRunMode()) TimeFreeze = 2;
  }
  // ---- Input actions and run modes (input_actions.cpp, run_modes.cpp) ----
  // A click without position.
  static constexpr int32_t kNoPosition = -65536;
  // WaitChannel of a \wav on a channel that does not exist.
  static constexpr uint8_t kNoChannel = 0xFF;
  // The action of the last key binding (in the order of the 32 bindings of
  // the settings) that fired in this tick's input, or none. A game whose
  // settings bind nothing at all gets the left button as "click" and Enter
  // and Space as "keyclick".
  InputAction PollInput();
  // A click at (x, y) (kNoPosition: none). A player's click ends the run
  // mode; a click with a position goes to a system button first; then the
  // wait decides what it does.
  void Click(int32_t x, int32_t y, bool automatic);
  // Whether each run mode may start now.
  bool CanAuto() const;
  bool CanSkip() const;
  bool CanLogSkip();
  bool CanSceneSkip() const;
  // Run mode 5 (without loading) or 4, when a scene skip may start.
  bool StartSceneSkip(bool withoutLoading);
  // A scene return goes back to the caller frame of SceneReturnLabel.
  bool CanSceneReturn() const;
  bool ReturnToScene();
  // Whether a quick save (a select save) exists, asking the save folder again
  // on every 40th call or when forced ("QuickSaveMode" 1: always true).
  bool CheckQuickSave(bool force);
  bool CheckSelectSave(bool force);
  // Whether the reader stands on a line read before (the read log holds a
  // further offset for its label).
  bool IsPositionRead();
  // A reader line was entered: the read log and the skip of read text.
  void LineEntered(const std::string& key, int32_t offset);
  // What a click on a system button of this action does to its check: the
  // action is carried out (a request, or a run mode toggled by the check).
  enum class ButtonCheck : uint8_t { kKeep, kUncheck, kCheck };
  ButtonCheck SystemButtonAction(std::string_view action, bool checked);
  // The look a system button of this action shows now; false: leave it.
  bool SystemButtonLook(std::string_view action, bool& locked, bool& checked);
  bool Locked(int bit) const { return ((ActionLockMask >> bit) & 1u) != 0; }
  // Whether a file of that name is in the save folder (installed by the
  // shell; without it, none is).
  std::function<bool(std::string_view file)> SaveFileExists;
  // 16 bytes that differ on every call: from the source the shell installs
  // (the machine's random numbers), else from a count kept here.
  std::function<std::array<uint8_t, 16>()> IdentifierSource;
  std::array<uint8_t, 16> NewIdentifier();

  // The pending system action, 0 while a movie plays.
  uint8_t ShellRequest() const { return WaitState == kWaitMovie ? 0 : Request; }
  // The reader is past the last command text and nothing waits.
  bool AtScriptEnd() const;

  ScriptContext& Context() { return context_; }
  GameFiles& Files() { return context_.files; }
  ErrorLog& Log() { return context_.log; }
  // Sets the engine's error flag and logs the message (see ErrorLog::Report).
  void ReportError(std::string_view message) { context_.log.Report(message); }
  bool ErrorFlag() const { return context_.log.Flag(); }
  TKelReader& Reader() { return *reader_; }
  const TKelReader& Reader() const { return *reader_; }
  TKelCalculation& Calc() { return *calc_; }
  const TKelCalculation& Calc() const { return *calc_; }

  // Members (installed by the subsystems that own the implementations; the
  // defaults do nothing).
  void SetObjectManager(std::unique_ptr<ScriptObjectManager> m);
  void SetCompositor(std::unique_ptr<ScriptCompositor> c) { compositor_ = std::move(c); }
  void SetCamera(std::unique_ptr<ScriptCamera> c) { camera_ = std::move(c); }
  void SetMoviePlayer(std::unique_ptr<ScriptMoviePlayer> m) { movie_ = std::move(m); }
  void SetCursorLayers(std::unique_ptr<ScriptLayer> cursor, std::unique_ptr<ScriptLayer> sys);
  void SetSceneSkipLayer(std::unique_ptr<ScriptLayer> layer) { scene_skip_ = std::move(layer); }
  // Shared, not owned.
  void SetSound(ScriptSound* sound);
  void SetInput(ScriptInput* input) { input_ = input ? input : &default_input_; }
  void SetTextInput(ScriptTextInput* input) { text_input_ = input ? input : &default_text_input_; }
  ScriptObjectManager& Objects() { return *objects_; }
  ScriptCompositor& Compositor() { return *compositor_; }
  ScriptCamera& Camera() { return *camera_; }
  // The backlog's record store (finished messages), owned here and saved with
  // the game.
  TKelLogData& Backlog() { return *backlog_; }
  ScriptMoviePlayer& MoviePlayer() { return *movie_; }
  ScriptLayer& CursorLayer() { return *cursor_; }
  ScriptLayer& SysCursorLayer() { return *sys_cursor_; }
  ScriptLayer& SceneSkipLayer() { return *scene_skip_; }
  ScriptSound& Sound() { return *sound_; }
  ScriptTextInput& TextInput() { return *text_input_; }

  // ---- Saved games (save_game.cpp) ----
  // Writes the system data files, then the slot (state, thumbnail, header;
  // scrambled, packed when asked) into the save folder. False when it could
  // not be written.
  bool SaveGame(std::string_view slotFile, bool pack);
  // Restores the game of a slot in the save folder. A slot that cannot be
  // read or restored leaves the game as it was (restored from a snapshot
  // taken first, or reset when even that fails) and says why.
  bool LoadGame(std::string_view slotFile, std::string* why = nullptr);
  // The system variables and the two label logs, to and from a file of the
  // save folder. A damaged file changes nothing.
  bool SaveSystemData(std::string_view file);
  bool LoadSystemData(std::string_view file, std::string* why = nullptr);
  // The time stamped on slots: days since 30 December 1899, local time (the
  // shell installs the machine's clock; none: 0).
  std::function<double()> SaveClock;

  // ---- Helpers of the command groups ----
  TReturnValue Evaluate(std::string_view text) { return calc_->Evaluate(text, ScopeLevel); }
  bool Skipping() const;
  // Appends a block frame holding the reader's position; false (with a
  // message) when the run stack is full.
  bool PushFrame(uint8_t kind);
  void PopFrame();
  // Keeps the first count frames.
  void TruncateFrames(size_t count);
  // Counts the subroutine frames into ScopeLevel.
  void RecountScopeLevel();
  // After a jump: when the number of frames changed, recount the level and
  // drop the locals of the levels left.
  void AfterFrameChange(size_t framesBefore);
  // SelfFileName and SelfFilePath from the reader's current label.
  void UpdateSelfFile();
  void SetResultInt(int32_t value);
  void SetResultStr(std::string text);
  void SetResultClkInt(int32_t value);
  // Writes a predeclared global, ignoring its flags.
  void WriteGlobal(std::string_view name, int index, TReturnValue value);

  // ---- State (names as in the saved form) ----
  bool Initialised = false;
  uint8_t Request = 0;
  // Called at every reset (the shell installs it).
  std::function<void()> OnReset;
  // Called with the current label whenever a jump or a label line changes it.
  std::function<void(const std::string& label)> OnLabel;
  int32_t ExtraTime = 0;
  int32_t DrawHold = 0;
  int32_t TimeFreeze = 0;
  uint8_t PrevWaitState = 0;
  std::vector<TScriptRunStack> RunStack;
  int32_t ScopeLevel = 0;
  TScriptObjectScope Scope;
  std::array<TScriptObjectScope, 16> ScopeStack;
  int32_t ScopeStackDepth = 0;
  // Waits and run modes.
  uint8_t WaitState = kWaitNone;
  int32_t WaitTime = 0;
  int32_t WaitExtra = 0;
  uint8_t WaitChannel = 0;
  std::string WaitJumpLabel;
  uint32_t ActionLockMask = 0xFFFFFFFFu;
  uint8_t RunMode = 0;
  int32_t LinesPerTick = kDefaultLinesPerTick;
  int32_t Elapsed = 0;
  int32_t TimeTarget = 0;
  int32_t SoundPosTarget = 0;
  uint8_t SoundChannel = 0;
  int32_t InputMask = -1;
  int32_t OutputMask = -1;
  std::string StartFile;
  std::string PendingCursorMotion;
  uint8_t SceneSkipEnabled = 0;
  std::string SceneReturnLabel;
  // The read-position and file-view logs (kept in the system data file).
  TLabelLog ReadLog;
  TLabelLog ViewLog;
  uint8_t ReadLogOff = 0;
  uint8_t ViewLogOff = 0;
  std::array<std::string, 64> ViewFilters;
  std::array<std::string, 4> SaveTexts;
  // The layout names of the load, save, menu and backlog screens.
  std::array<std::string, 5> ScreenLabels;
  // The dlg object's dialog (not touched by a reset).
  TKelTextDialog TextDialog;
  // The game's version text (the configuration's information page).
  std::string VersionText;
  bool FastMode = false;
  bool SceneSkipActive = false;
  int32_t AutoTimer = 0;

 private:
  void DeclarePredeclared();
  // After a game was loaded: what a saved game does not hold starts anew.
  void AfterLoad();
  std::vector<uint8_t> SystemDataBytes();
  void Dispatch(std::string_view text, TWordBuf& words);
  // The "[位置]:" line after a reported error.
  void LogPosition();
  void ReportOutOfMemory(std::string_view command);
  bool WaitOver();
  void AdvanceMembers(int32_t dt);
  void SelectWaitCursor();
  // Steps 4 and 5 of a tick: the player's input, then the run modes.
  void ProcessInput();
  void RunModeClicks();
  void ApplyAction(InputAction action);
  void ButtonWaitTimedOut();
  void SetButtonResults(const std::string& name, int32_t number, std::string text);
  // A click during a timed wait with a jump label (\time, \sndt).
  void StopwatchClick(int32_t result);

  ScriptContext& context_;
  std::unique_ptr<TKelReader> reader_;
  std::unique_ptr<TKelCalculation> calc_;
  std::unique_ptr<ScriptObjectManager> objects_;
  std::unique_ptr<ScriptCompositor> compositor_;
  std::unique_ptr<ScriptCamera> camera_;
  std::unique_ptr<TKelLogData> backlog_;
  std::unique_ptr<ScriptMoviePlayer> movie_;
  std::unique_ptr<ScriptLayer> cursor_;
  std::unique_ptr<ScriptLayer> sys_cursor_;
  std::unique_ptr<ScriptLayer> scene_skip_;
  ScriptSound default_sound_;
  ScriptSound* sound_ = &default_sound_;
  ScriptInput default_input_;
  ScriptInput* input_ = &default_input_;
  ScriptTextInput default_text_input_;
  ScriptTextInput* text_input_ = &default_text_input_;
  // One word record per nesting of ExecuteLine, reused between commands.
  std::vector<std::unique_ptr<TWordBuf>> word_bufs_;
  int execute_depth_ = 0;
  // The cached answers of CheckQuickSave and CheckSelectSave.
  struct SaveCheck {
    int calls = 0;
    bool exists = false;
  };
  bool CheckSave(SaveCheck& check, std::string_view file, bool force);
  SaveCheck quick_save_check_, select_save_check_;
  uint64_t identifiers_ = 0;
};

}  // namespace kel
