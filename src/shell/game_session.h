// One run of a game: the start-up of the engine in its fixed order (message
// table, mounting, configuration, icon, splash and progress, sound, game pad,
// display, the interpreter and the state machine, the start script), the
// passes of the main loop, and the shutdown in its fixed order. The platform
// (window or headless) is given; the session owns everything else.
#pragma once
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_out.h"
#include "platform/clock.h"
#include "platform/dialog_host.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/game_pad.h"
#include "platform/input_source.h"
#include "platform/movie_decoder.h"
#include "shell/display_pack.h"
#include "shell/run_options.h"
#include "storage/archive.h"

namespace kel {

struct EngineContext;

namespace ext {
class BuiltinRegexService;
class TDllSystemInfo;
class TScriptReplaceDLL;
}  // namespace ext

class ErrorScreen;
class GameScreens;
class ScreenOutput;
class ScriptAdapter;
class SceneMembers;
class ScriptGameSaves;
class ClockHoldingDialogHost;
class ShellDialogs;
class ScriptSoundView;
class ShellTextInput;
class SoundDevice;
class TInput;
class TJoyToMouse;
class TKelScript;
class TKelSystem;
class TSound;
class TDirectShowPlayer;

struct SessionPlatform {
  platform::Clock* clock = nullptr;
  platform::Display* display = nullptr;
  platform::InputSource* input = nullptr;
  platform::DialogHost* dialogs = nullptr;
  platform::AudioOut* audio = nullptr;
  platform::GamePad* pad = nullptr;  // null: no pad
  platform::FileSystem* files = nullptr;  // null: the session's own view of the disk
  // Makes the movie decoders; null: the movie module next to the program
  // (platform/movie_module.h). In-process runs of tests give FFmpeg's directly.
  std::unique_ptr<platform::MovieDecoder> (*movieDecoder)() = nullptr;
  bool windowed = false;             // splash, progress waits and dialogs for fatal failures
};

class GameSession {
 public:
  GameSession(const RunOptions& options, const SessionPlatform& platform, std::ostream& err);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Start-up up to the first tick of "Startup.s"; false after a fatal
  // failure (its key and text said), status 2.
  bool Start();
  // The window's events of this pass: mouse input, the close question. False
  // once the window is to close.
  bool HandleEvents();
  // One pass of the frame clock; the state after a tick, 0 when none was due.
  int Tick();
  // Between passes of a windowed run: waits for the window's events until
  // the next tick is due (no busy loop, no sleep past the frame).
  void WaitForNextTick();
  // A slot of the save folder (name as UTF-8) saved from or loaded into the
  // running game, as the data object does; false with why.
  bool SaveGameAs(std::string_view name, std::string* why);
  bool LoadGameFrom(std::string_view name, std::string* why);
  // The --save-after saves due after tick, and the --load before the first
  // one; false (said on err) when one failed.
  bool SaveAfterTick(int64_t tick);
  bool LoadBeforeFirstTick();
  // Ends the engine in the fixed order (also done by the destructor).
  void Shutdown();

  // The exit status so far: 2 after a fatal failure, 3 after a script error,
  // else 0.
  int Status() const;
  bool failed() const { return !fatalKey_.empty(); }
  bool started() const { return started_; }
  const std::string& fatalKey() const { return fatalKey_; }
  // A fatal failure reported from outside (a dialog nobody answered).
  void Fail(std::string_view key, std::string_view detail = {});

  EngineContext& context() { return *context_; }
  TKelSystem& system() { return *system_; }
  // The machine's answers for the information pages (made at start-up).
  const ext::TDllSystemInfo& systemInfo() const { return *systemInfo_; }
  TKelScript& script() { return *script_; }
  ScreenOutput& output() { return *output_; }
  // Frames handed to the display so far (0 before start-up made the screen).
  int presents() const;
  TInput& input() { return *input_; }
  TDirectShowPlayer& movie() { return *movie_; }
  int64_t ticks() const;
  // The script reached the label of --until-label.
  bool labelReached() const { return labelReached_; }
  // The frame time of the configured frame-rate limit (headless pacing).
  int FrameTimeMs() const;
  // Microseconds from the start to the first frame of the game shown, and to
  // the first picture of all (the splash, in a window).
  int64_t firstFrameMicros() const { return firstFrameMicros_; }
  int64_t firstPictureMicros() const { return firstPictureMicros_; }

 private:
  bool Setup();
  bool MountGameData();
  // A game file read at start-up: none when the game has none; one that is
  // there but cannot be read (a damaged pack member, a file above maxBytes)
  // ends the start-up with "FILEPACKERROR_Text" (said here).
  GameFileRead StartupFile(std::string_view name, uint64_t maxBytes = kMaxGameFileBytes);
  bool ReadConfiguration();
  bool LoadIcon();
  void Progress(std::string_view text, int percent);
  void Wait(uint32_t ms);
  void Listen();
  std::filesystem::path ChooseSaveFolder() const;

  RunOptions options_;
  SessionPlatform platform_;
  std::ostream& err_;
  int64_t startMicros_ = 0;
  int64_t firstFrameMicros_ = -1;
  int64_t firstPictureMicros_ = -1;
  int64_t ticks_ = 0;

  std::string fatalKey_;
  bool scriptError_ = false;
  bool started_ = false;  // the engine ran its start-up to the end
  bool mounted_ = false;
  bool shutDown_ = false;
  bool exitDecided_ = false;
  bool inIdle_ = false;
  bool windowClosed_ = false;
  bool listening_ = false;
  bool labelReached_ = false;

  std::unique_ptr<platform::FileSystem> ownDisk_;  // when the platform gives none
  std::unique_ptr<EngineContext> context_;
  std::unique_ptr<ClockHoldingDialogHost> heldDialogs_;  // over the platform's dialogs
  std::unique_ptr<ShellDialogs> dialogs_;
  // The services standing for the plug-in libraries (installed for the
  // reader and the script commands while the session runs).
  std::unique_ptr<ext::TDllSystemInfo> systemInfo_;
  std::unique_ptr<ext::BuiltinRegexService> regex_;
  std::unique_ptr<ext::TScriptReplaceDLL> lineFilter_;
  std::unique_ptr<ShellTextInput> textInput_;  // the dlg object's dialog
  std::unique_ptr<class Splash> splash_;
  DisplaySettings displaySettings_;
  std::unique_ptr<TDirectXPack> displayPack_;
  std::unique_ptr<ScreenOutput> output_;
  std::unique_ptr<ErrorScreen> errorScreen_;
  std::unique_ptr<SoundDevice> soundDevice_;
  std::unique_ptr<TInput> input_;
  std::unique_ptr<TJoyToMouse> joy_;
  std::unique_ptr<TSound> sound_;
  std::unique_ptr<ScriptSoundView> soundView_;  // what the interpreter and sound objects see of sound_
  // What image layers and message windows are served by and made with; they
  // outlive the objects.
  std::unique_ptr<class EnginePictureHost> pictureHost_;
  std::unique_ptr<class EngineMessageHost> messageHost_;
  std::unique_ptr<class ObjectLayerFactory> layerFactory_;
  std::unique_ptr<class ScriptInputAdapter> scriptInput_;  // the input the interpreter reads
  // The compositor, camera and cursor layers (served by pictureHost_).
  std::unique_ptr<SceneMembers> scene_;
  std::unique_ptr<TDirectShowPlayer> movie_;    // the interpreter's movie player plays through it
  std::unique_ptr<TKelScript> script_;
  std::unique_ptr<ScriptAdapter> scriptAdapter_;
  std::unique_ptr<ScriptGameSaves> gameSaves_;
  std::unique_ptr<TKelSystem> system_;
  std::vector<platform::InputEvent> events_;
};

}  // namespace kel
