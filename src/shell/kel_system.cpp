/*
 * Runs the game as a state machine, one step per Tick. Tick asks the frame clock for the elapsed
 * time and hands it to the handler of state_: play steps the script, draws, presents and then acts
 * on the script's request, while the screens, dialogs and error display have handlers of their
 * own. Requests, menu results and failures change state through SetState, and the next tick runs
 * the new state. Most paths lead back to play; Fatal and a confirmed exit lead to kStateExit,
 * which the caller sees as Tick's result.
 */
#include "shell/kel_system.h"

#include <algorithm>
#include <cstdint>

#include "script/error_log.h"
#include "shell/display_pack.h"
#include "shell/input.h"
#include "shell/message_table.h"
#include "shell/shell_dialogs.h"
#include "shell/shell_messages.h"

namespace kel {

namespace {
constexpr std::string_view kQuickSaveFile = "QuickSaveData.svd";
constexpr std::string_view kSelectSaveFile = "SelectSaveData.svd";
}  // namespace

TKelSystem::TKelSystem(platform::Clock& clock, const SystemParts& parts,
                       const SystemSettings& settings)
    : clock_(clock), parts_(parts), settings_(settings) {}

bool TKelSystem::Active() const {
  return parts_.display ? parts_.display->display().Active() : true;
}

// Must pass the same limit and fast mode as Tick, or the caller would wait for a different moment
// than the one Tick accepts.
uint64_t TKelSystem::NextTickDueMs() {
  return clock_.DueMs(settings_.fpsLimit, parts_.script->FastMode());
}

void TKelSystem::SetState(int state, int parameter) {
  state_ = state;
  parameter_ = parameter;
  // Tick adds one after its handler, so a state chosen inside a handler sees the counter at 1 on
  // its first tick; ScreenTick opens its screen on that value.
  tickCounter_ = 0;
}

void TKelSystem::Fatal(std::string_view key) {
  // The first failure is kept; those that follow from it do not replace it.
  if (fatalKey_.empty()) fatalKey_ = key;
  SetState(kStateExit);
}

void TKelSystem::StartScript(std::string_view file) {
  if (parts_.input) parts_.input->SetCursorHideTime(0);
  if (parts_.display) parts_.display->ApplyDisplayMode();
  parts_.script->StartGame(file);
  SetState(kStatePlay);
}

void TKelSystem::Present(bool full) {
  // While a movie plays the compositor shows its pictures as they change.
  if (!parts_.presenter || (parts_.display && !parts_.display->Ready())) return;
  platform::PresentResult r;
  if (state_ == kStateTextEditor) return;  // the editor draws itself
  // A range test: it relies on the four screen states being neighbours, with the menu first and
  // the load screen last. Because the picture is picked by state_, callers leaving a screen set
  // the new state before they present.
  if (state_ >= kStateMenu && state_ <= kStateLoadScreen)
    r = parts_.presenter->PresentTarget(full);
  else
    r = parts_.presenter->Present(full, nullptr);
  if (r == platform::PresentResult::kLost) Fatal(msg::kBackBufferResetError);
}

int TKelSystem::Tick() {
  const int elapsed = clock_.Next(settings_.fpsLimit, parts_.script->FastMode());
  // Zero means that no tick is due yet; nothing has been counted or polled.
  if (elapsed == 0) return 0;
  ++ticks_;
  const uint64_t start = clock_.clock().NowMs();
  const uint64_t heldBefore = clock_.heldMs();
  // A logged script error overrides whatever state was set, before the handler is chosen.
  if (parts_.log->Flag()) SetState(kStateScriptError);
  // While another program is in front, the modal states and the error screen
  // wait; the clock has moved on, so no long elapsed time follows.
  if ((state_ == kStateTextEditor || state_ == kStateConfig || state_ == kStateScriptError) &&
      !Active())
    return 0;
  if (flipInterlace_) flipInterlace_();

  switch (state_) {
    case kStateIdle:
    case kStateExit:
      break;
    case kStateExitConfirm:
      // The question is answered within this tick; "no" returns to play.
      SetState(parts_.dialogs->QuestionByKeys(msg::kExitText, msg::kExitYes, msg::kExitNo)
                   ? kStateExit
                   : kStatePlay);
      break;
    case kStateResetConfirm:
      if (parts_.dialogs->QuestionByKeys(msg::kResetText, msg::kResetYes, msg::kResetNo)) Reset();
      // Both answers end in play; Reset has run by then if it was wanted.
      SetState(kStatePlay);
      break;
    case kStatePlay:
    case kStateView:
      PlayTick(elapsed);
      break;
    case kStateTextEditor:
      ModalTick(parts_.textEditor);
      break;
    case kStateMenu:
    case kStateBacklog:
    case kStateSaveScreen:
    case kStateLoadScreen:
      ScreenTick(elapsed);
      break;
    case kStateConfig:
      ModalTick(parts_.config);
      break;
    case kStateScriptError:
      ErrorTick();
      break;
    default:
      SetState(kStatePlay);
      break;
  }

  ++tickCounter_;
  // The work leaves out the time a dialog of this tick waited for the player.
  const uint64_t end = clock_.clock().NowMs();
  // Guards both subtractions, which are unsigned: start 1000, end 1450 and 430 ms held give 450
  // spent and 20 ms of work.
  const uint64_t spent = end > start ? end - start : 0;
  const uint64_t held = clock_.heldMs() - heldBefore;
  const int work = static_cast<int>(std::min<uint64_t>(spent > held ? spent - held : 0, INT32_MAX));
  std::string caption;
  // AddTick stands first in the condition so that it counts this tick even when there is no
  // caption to show.
  if (caption_.AddTick(elapsed, work, settings_.fpsLimit, settings_.captionTemplate, caption) &&
      onCaption_ && !settings_.captionTemplate.empty())
    onCaption_(caption);
  return state_;
}

void TKelSystem::PlayTick(int elapsed) {
  TInput* input = parts_.input;
  if (input) {
    // Set on each play tick because the screens and modal states set it to 0.
    input->SetCursorHideTime(5000);
    // Before the script's step, so that the script works with this tick's input.
    input->Poll();
  }
  ShellScript& s = *parts_.script;
  if (state_ == kStatePlay) {
    s.Step(elapsed, true);
    s.DrawFrame(settings_.interlace, true);
  } else {
    s.StopModes();
    s.Step(elapsed, false);
    s.DrawFrame(settings_.interlace, false);
    // Any mouse button that is down ends the view, not just a fresh press; a fired binding does so
    // too.
    const bool button = input && (input->Modifiers() & (kModLeft | kModRight | kModMiddle)) != 0;
    if (button || s.BindingFired()) SetState(kStatePlay);
  }
  Present(false);
  // Last, so that the frame is drawn and presented under the state it was made for.
  ActOnRequest(s.Request());
}

void TKelSystem::ActOnRequest(int request) {
  switch (request) {
    case kRequestNone:
      break;
    case kRequestExit:
      SetState(kStateExit);
      break;
    case kRequestExitAsk:
      SetState(kStateExitConfirm);
      break;
    case kRequestMenu:
      SetState(kStateMenu);
      break;
    case kRequestBacklog:
      SetState(kStateBacklog);
      break;
    case kRequestScreenMode:
      if (parts_.display) {
        parts_.display->ToggleFullScreen();
        // The state stays as it is, so the whole picture is sent once after the change of mode.
        Present(true);
      }
      break;
    case kRequestTextEditor:
      SetState(kStateTextEditor);
      break;
    case kRequestView:
      SetState(kStateView);
      break;
    case kRequestResetAsk:
      SetState(kStateResetConfirm);
      break;
    case kRequestSave:
      SetState(kStateSaveScreen);
      break;
    case kRequestLoad:
      SetState(kStateLoadScreen);
      break;
    case kRequestConfig:
      // The parameter reaches RunModal as the page: -1 here and from the menu, 1 and 2 for the
      // volume and voice requests.
      SetState(kStateConfig, -1);
      break;
    case kRequestQuickSave:
      QuickSave();
      break;
    case kRequestQuickLoad:
      QuickLoad();
      break;
    case kRequestSelectLoad:
      SelectLoad();
      break;
    case kRequestConfigVolume:
      SetState(kStateConfig, 1);
      break;
    case kRequestConfigVoice:
      SetState(kStateConfig, 2);
      break;
    case kRequestSceneReturn:
      SceneReturn();
      break;
    default:
      break;
  }
}

// Null means either that the state has no screen or that the game did not supply one; ScreenTick
// treats both alike.
SystemScreen* TKelSystem::ScreenOf(int state) const {
  switch (state) {
    case kStateMenu:
      return parts_.menu;
    case kStateBacklog:
      return parts_.backlog;
    case kStateSaveScreen:
      return parts_.saveScreen;
    case kStateLoadScreen:
      return parts_.loadScreen;
    default:
      return nullptr;
  }
}

void TKelSystem::BackToPlay(bool holdClock) {
  SetState(kStatePlay);
  // In fast mode the script's clock is not held.
  if (holdClock && !parts_.script->FastMode()) parts_.script->HoldClock();
}

void TKelSystem::ScreenTick(int elapsed) {
  if (parts_.input) {
    parts_.input->SetCursorHideTime(0);
    parts_.input->Poll();
  }
  // A copy, since the actions below change state_ while the entered state is still needed.
  const int state = state_;
  SystemScreen* screen = ScreenOf(state);
  if (!screen) {
    // A screen the game has no layout for cannot be built nor closed: it is
    // said in the log and the game plays on.
    LogMissingScreen(state);
    BackToPlay(false);
    Present(true);
    return;
  }
  // True once per visit, so the screen is opened a single time; StopModes ends running modes such
  // as skip or auto before it.
  if (tickCounter_ == 1) {
    parts_.script->StopModes();
    screen->OpenScreen();
    clock_.Restart();
  }
  const int result = screen->PollScreen(elapsed);
  // Zero keeps the screen open; any other result is a decision.
  if (result == 0) {
    screen->DrawScreen();
    Present(false);
    return;
  }
  switch (state) {
    case kStateMenu:
      ActOnMenuResult(result);
      // A menu callback may leave the state alone, and then the menu stays open. Without a
      // callback, ActOnMenuResult leaves the menu for any result.
      if (state_ != kStateMenu) screen->CloseScreen();
      break;
    case kStateBacklog:
      // Play is set first so that Present shows the game's own picture again; the screen is closed
      // after that.
      BackToPlay(true);
      Present(true);
      screen->CloseScreen();
      break;
    case kStateSaveScreen:
    case kStateLoadScreen:
      if (result == -1) {
        BackToPlay(true);
        Present(true);
        screen->CloseScreen();
      } else {
        BackToPlay(true);
        // Uses the copied state, because state_ is play by now.
        parts_.script->SetPendingCursorMotion(state == kStateLoadScreen ? "*OnLoad" : "*OnSave");
      }
      break;
    default:
      break;
  }
}

void TKelSystem::ActOnMenuResult(int result) {
  // The callback takes over completely: no built-in action and no return to play follows it.
  if (onMenu_) {
    onMenu_(result);
    return;
  }
  ShellScript& s = *parts_.script;
  switch (result) {
    case 2:
      SetState(kStateLoadScreen);
      break;
    case 3:
      SetState(kStateSaveScreen);
      break;
    case 4:
      SetState(kStateBacklog);
      break;
    case 5:
      SetState(kStateTextEditor);
      break;
    case 6:
      SetState(kStateView);
      break;
    case 7:
      s.StartRunMode(2);
      break;  // skip
    case 8:
      s.StartRunMode(1);
      break;  // auto
    case 9:
      s.StartRunMode(3);
      break;  // skip of read text
    case 10:
      if (parts_.display) parts_.display->ToggleFullScreen();
      break;
    case 11:
      SetState(kStateConfig, -1);
      break;
    case 12:
      SetState(kStateExitConfirm);
      break;
    case 13:
      SetState(kStateResetConfirm);
      break;
    case 14:
      QuickSave();
      break;
    case 15:
      QuickLoad();
      break;
    case 16:
      SelectLoad();
      break;
    case 17:
      SceneReturn();
      break;
    case 18:
      s.StartRunMode(4);
      break;  // scene skip with loading
    case 19:
      s.StartRunMode(5);
      break;  // scene skip without loading
    default:
      break;  // 1: back to play
  }
  // Catches whatever did not choose a state: result 1, the run modes, the full-screen switch, and
  // a quick load, select load or scene return that did not happen.
  if (state_ == kStateMenu) {
    BackToPlay(true);
    Present(true);
  }
}

// The four drawn screens are named by their layout file, the configuration and the text editor by
// name.
void TKelSystem::LogMissingScreen(int state) {
  const std::string& noLayout = shell_text::SystemScreenLayoutMissing();
  const std::string& noScreen = shell_text::SystemScreenMissing();
  std::string line;
  switch (state) {
    case kStateMenu:
      line = noLayout + "System\\Menu\\Layout.dat";
      break;
    case kStateBacklog:
      line = noLayout + "System\\Log\\Layout.dat";
      break;
    case kStateSaveScreen:
      line = noLayout + "System\\FileSelect\\SaveLayout.dat";
      break;
    case kStateLoadScreen:
      line = noLayout + "System\\FileSelect\\LoadLayout.dat";
      break;
    case kStateConfig:
      line = noScreen + shell_text::ConfigScreenName();
      break;
    default:
      line = noScreen + "Text Editor";
      break;
  }
  if (parts_.log) parts_.log->WriteLine(line);
}

// The whole visit to the modal screen takes place in a single tick. Without a screen, the log gets
// a line and play resumes.
void TKelSystem::ModalTick(ModalScreen* screen) {
  if (parts_.input) parts_.input->SetCursorHideTime(0);
  parts_.script->StopModes();
  if (!screen) LogMissingScreen(state_);
  if (screen) {
    const int page = parameter_;
    Present(true);
    // Lives until the end of this block, so the clock runs again before play is set and presented.
    const FrameClockHold hold(&clock_);  // the player's time in it is no game time
    screen->RunModal(page);
  }
  // Has to precede Present, which draws nothing in the text editor state.
  SetState(kStatePlay);
  Present(true);
}

void TKelSystem::ErrorTick() {
  if (parts_.input) parts_.input->Poll();
  clock_.Restart();
  // Taken back so that Tick does not set the state anew; state_ itself stays on the error until
  // something else changes it.
  parts_.log->SetFlag(false);
  parts_.script->DrawFrame(settings_.interlace, true);
  // While a movie plays, the error screen is not presented.
  if (!parts_.presenter || parts_.script->MoviePlaying()) return;
  // Every tick draws the error screen; what did not change is not sent again.
  if (parts_.presenter->Present(false, parts_.errorScreen) == platform::PresentResult::kLost)
    Fatal(msg::kBackBufferResetError);
}

void TKelSystem::Reset() {
  parts_.script->ResetGame();
  // Runs after the script's reset; screens the game does not have are skipped.
  for (SystemScreen* s : {parts_.menu, parts_.saveScreen, parts_.loadScreen, parts_.backlog})
    if (s) s->ResetScreen();
  SetState(kStatePlay);
}

// True lets the window close. Choosing the title resets the game and keeps the window, and any
// answer other than exit keeps it as well.
bool TKelSystem::CloseRequested(bool exitDecided) {
  if (exitDecided) return true;
  const int r = parts_.dialogs->CloseQuestionByKeys();
  if (r == ShellDialogs::kCloseTitle) {
    Reset();
    return false;
  }
  return r == ShellDialogs::kCloseExit;
}

// Until the quick-save rotation exists, mode 1 uses the one quick-save file.
void TKelSystem::QuickSave() {
  if (!parts_.saves) return;
  // The script hears of the quick save only if it succeeded; play goes on either way.
  if (parts_.saves->Save(kQuickSaveFile)) parts_.script->SetPendingCursorMotion("*OnQuickSave");
  BackToPlay(true);
}

void TKelSystem::QuickLoad() {
  // Without a file no question is asked and the state is left alone.
  if (!parts_.saves || !parts_.saves->Exists(kQuickSaveFile)) return;
  // The file is loaded only after a "yes"; refusal and a failed load both go back to play without
  // the motion.
  if (parts_.dialogs->QuestionByKeys(msg::kQuickLoadText, msg::kQuickLoadYes, msg::kQuickLoadNo) &&
      parts_.saves->Load(kQuickSaveFile))
    parts_.script->SetPendingCursorMotion("*OnQuickLoad");
  BackToPlay(true);
}

void TKelSystem::SelectLoad() {
  if (!parts_.saves || !parts_.saves->Exists(kSelectSaveFile)) return;
  // Unlike QuickLoad, a refusal or failed load leaves the state alone: during play nothing
  // changes, and from the menu ActOnMenuResult returns to play.
  if (parts_.dialogs->QuestionByKeys(msg::kSelectLoadText, msg::kSelectLoadYes,
                                     msg::kSelectLoadNo) &&
      parts_.saves->Load(kSelectSaveFile)) {
    BackToPlay(true);
    parts_.script->SetPendingCursorMotion("*OnSelectLoad");
  }
}

void TKelSystem::SceneReturn() {
  // When the script has no scene to return to, neither state nor motion changes.
  if (!parts_.script->ReturnToScene()) return;
  BackToPlay(true);
  parts_.script->SetPendingCursorMotion("*OnSceneReturn");
}

}  // namespace kel
