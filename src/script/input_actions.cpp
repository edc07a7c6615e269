// The player's input in a tick: the key bindings turned into an action, the
// pointer tracked over the objects, clicks given to the system buttons and
// to the wait, requests and run modes; then the run modes' own clicks.
#include <algorithm>
#include <array>

#include "script/interpreter.h"
#include "script/value.h"
#include "text/cp932.h"

namespace kel {

namespace {

using A = InputAction;

// In the order of InputAction.
constexpr InputActionInfo kActions[] = {
    {A::kNone, "", 0, -1, 0, false},
    {A::kClick, "click", 0, -1, 0, true},
    {A::kKeyClick, "keyclick", 0, -1, 0, true},
    {A::kSkipClick, "skipclick", 0, -1, 0, true},
    {A::kMenu, "menu", 3, kLockMenu, 0, true},
    {A::kLog, "log", 4, kLockLog, 0, true},
    {A::kScreen, "screen", 5, kLockScreen, 0, true},
    {A::kText, "text", 6, kLockText, 0, true},
    {A::kView, "view", 7, kLockView, 0, true},
    {A::kReset, "reset", 8, kLockReset, 0, true},
    {A::kExit, "exit", 2, kLockExit, 0, true},
    {A::kSave, "save", 9, kLockSave, 0, true},
    {A::kLoad, "load", 10, kLockLoad, 0, true},
    {A::kConfig, "config", 11, kLockConfig, 0, true},
    {A::kConfigVolume, "configvolume", 15, kLockConfig, 0, false},
    {A::kConfigVoice, "configvoice", 16, kLockConfig, 0, false},
    {A::kQuickSave, "quicksave", 12, kLockSave, 0, true},
    {A::kQuickLoad, "quickload", 13, kLockLoad, 0, true},
    {A::kSelectLoad, "selectload", 14, kLockLoad, 0, true},
    {A::kSceneReturn, "scenereturn", 17, kLockSceneSkip, 0, true},
    {A::kAuto, "auto", 0, kLockAuto, 1, true},
    {A::kSkip, "skip", 0, kLockSkip, 2, true},
    {A::kLogSkip, "logskip", 0, kLockSkip, 3, true},
    {A::kSceneSkipLoad, "sceneskipload", 0, kLockSceneSkip, 4, true},
    {A::kSceneSkipNoLoad, "sceneskipnoload", 0, kLockSceneSkip, 5, true},
};

constexpr int kCodeMouseLeft = 256, kCodeMouseMiddle = 258;
// A flag added to a code: 0x8000 + 13 asks for key 13 with repeats, while plain 13 asks for the
// press.
constexpr int kCodeRepeat = 0x8000;

// Bindings of a game whose settings bind no input at all.
struct DefaultBinding {
  int32_t code;
  A action;
};
// PollInput keeps the last entry that fired, so a key pressed in the same tick as the left button
// gives the key click.
constexpr DefaultBinding kDefaultBindings[] = {
    {kCodeMouseLeft, A::kClick}, {13, A::kKeyClick}, {32, A::kKeyClick}};

// The repeat flag is tested first, so a flagged code goes to Repeating even if it names a mouse
// button. The low nine bits choose between mouse and key, but the full code is passed on.
bool Fired(ScriptInput& input, int32_t code) {
  if (code & kCodeRepeat) return input.Repeating(code & ~kCodeRepeat);
  const int index = code & 0x1FF;
  if (index >= kCodeMouseLeft && index <= kCodeMouseMiddle) return input.Clicked(code);
  return input.Pressed(code);
}

}  // namespace

// The match is exact, including case. An unknown name gives kNone, which callers treat as nothing
// to do.
InputAction ActionOfName(std::string_view name) {
  if (name.empty()) return A::kNone;
  for (const InputActionInfo& a : kActions)
    if (a.name == name) return a.action;
  return A::kNone;
}

// Uses the action's number as the row index without a search or a range check, so kActions must
// have one row per action in the order of the enum.
const InputActionInfo& ActionInfo(InputAction action) {
  return kActions[static_cast<size_t>(action)];
}

// Gives one action per tick. The default bindings count only when the settings hold no usable
// binding at all; a game that binds a single key gets no click from the mouse unless it binds that
// too.
InputAction TKelScript::PollInput() {
  const auto& keys = context_.storage.settings.active.Keys;
  const bool anyBinding = std::any_of(keys.begin(), keys.end(), [](const TKeyBinding& k) {
    return k.code != 0 && !k.name.empty();
  });
  if (!anyBinding) {
    A fired = A::kNone;
    for (const DefaultBinding& d : kDefaultBindings)
      if (Fired(*input_, d.code)) fired = d.action;
    return fired;
  }
  const TKeyBinding* last = nullptr;
  // The last binding in the list that fired wins. If its name is unknown or may not be bound, the
  // result is kNone even though an earlier binding fired as well.
  for (const TKeyBinding& k : keys)
    if (k.code != 0 && !k.name.empty() && Fired(*input_, k.code)) last = &k;
  if (!last) return A::kNone;
  const A action = ActionOfName(last->name);
  return ActionInfo(action).keyBinding ? action : A::kNone;
}

// The pointer is tracked before the action is carried out, so objects have seen the current
// position when a click reaches them.
void TKelScript::ProcessInput() {
  const InputAction action = PollInput();
  const int32_t x = input_->PointerX(), y = input_->PointerY();
  if (WaitState != kWaitMovie) {
    // Groups 7 and 8 follow the pointer outside movies; a button wait adds 1 to 3, which makes the
    // set 0x18E instead of 0x180.
    GroupSet groups = (1u << 7) | (1u << 8);
    if (WaitState == kWaitButton) groups |= (1u << 1) | (1u << 2) | (1u << 3);
    objects_->MouseMoveAll(InputMask, x, y, groups);
  }
  // Reset, exit and the clicks are handled before the movie test below and therefore work while a
  // movie is waited for. Other actions are dropped then.
  switch (action) {
    case A::kReset:
    case A::kExit:
      ApplyAction(action);
      return;
    case A::kClick:
      Click(x, y, false);
      return;
    case A::kKeyClick:
      Click(kNoPosition, kNoPosition, false);
      return;
    case A::kSkipClick:
      Click(kNoPosition, kNoPosition, false);
      FastMode = true;
      return;
    default:
      break;
  }
  if (WaitState != kWaitMovie) ApplyAction(action);
}

// A bound action other than the clicks, unless its lock bit is set.
void TKelScript::ApplyAction(InputAction action) {
  const InputActionInfo& a = ActionInfo(action);
  if (action == A::kNone || (a.lockBit >= 0 && Locked(a.lockBit))) return;
  // An action is either a request or a run mode. A request is only noted here, and a later one
  // replaces it if it was not yet taken up.
  if (a.request != 0) {
    Request = a.request;
    return;
  }
  switch (a.runMode) {
    case 4:
    case 5:
      // Scene skipping is started through its own method instead of by setting RunMode; the flag
      // is true for mode 5.
      StartSceneSkip(a.runMode == 5);
      break;
    case 0:
      break;
    default:
      RunMode = a.runMode;
      break;
  }
}

// Gives one click to a system button or else to the current wait. Clicks from RunModeClicks are
// automatic and must not stop the modes, or a skip mode would end itself with its first click.
void TKelScript::Click(int32_t x, int32_t y, bool automatic) {
  if (!automatic) {
    StopModes();
    AutoTimer = 0;
  }
  // Key and automatic clicks carry kNoPosition and pass the buttons by. A button that takes the
  // click keeps it from the wait, but a player's click has stopped the run modes by then.
  if (x != kNoPosition && WaitState != kWaitMovie && objects_->SystemButtonClick(*this, x, y))
    return;
  switch (WaitState) {
    case kWaitTime:
      // The click records the time but does not end a timed wait, except during a scene skip.
      SetResultClkInt(WaitTime);
      if (SceneSkipActive) WaitState = kWaitNone;
      break;
    // The sum is made in 64 bits and held to the 32-bit maximum: 2147483600 plus 100 gives
    // 2147483647 and does not wrap. The result is taken from WaitTime before that is cleared.
    case kWaitClick:
      // The animation time the wait had left is handed on to the next tick.
      if (WaitExtra > 0) ExtraTime = static_cast<int32_t>(
                             std::min<int64_t>(int64_t{ExtraTime} + WaitExtra, INT32_MAX));
      SetResultClkInt(WaitTime);
      WaitTime = 0;
      WaitExtra = 0;
      WaitState = kWaitNone;
      break;
    case kWaitStopwatch:
      StopwatchClick(Elapsed);
      break;
    case kWaitSoundPos:
      StopwatchClick(sound_->StreamPositionMs(SoundChannel));
      break;
    case kWaitMessage:
    case kWaitPage:
      // The click is offered to the message group with all mask bits set, not with InputMask. The
      // wait state is not changed on this line.
      objects_->HitTestAll(-1, x, y, GroupSet{1} << kMessageGroup);
      break;
    case kWaitButton:
      if (SceneSkipActive) {
        // A scene skip leaves the wait with no button chosen: an empty name, -1 and an empty text.
        SetButtonResults({}, -1, {});
        WaitState = kWaitNone;
      } else if (RunMode != 0) {
        StopModes();
      } else {
        // Only group 3 can be chosen, though groups 1 and 2 follow the pointer as well. A click
        // that hits nothing leaves the wait in place.
        const std::string hit = objects_->HitTestAll(InputMask, x, y, GroupSet{1} << 3);
        int32_t number = 0;
        std::string text;
        if (!hit.empty()) {
          objects_->LayerValues(hit, number, text);
          SetButtonResults(hit, number, std::move(text));
          WaitState = kWaitNone;
        }
      }
      break;
    case kWaitSoundEnd:
      if (WaitChannel != kNoChannel) sound_->FadeStream(WaitChannel, 0, 250);
      break;
    case kWaitMovie:
      MovieWaitClick(x, y);
      break;
    default:
      break;
  }
}

// Shared by the stopwatch and sound-position waits, which differ just in the clock they read.
// Without a jump label the click records its time and the wait goes on, unless a scene is being
// skipped.
void TKelScript::StopwatchClick(int32_t result) {
  SetResultClkInt(result);
  if (!WaitJumpLabel.empty()) {
    WaitState = kWaitNone;
    // The label is copied and the wait ended before the jump runs, since the executed text may set
    // a new wait or another label. The label "end" runs "\jmp,end".
    const std::string label = WaitJumpLabel;
    ExecuteText("\\jmp," + label);
  }
  if (SceneSkipActive) WaitState = kWaitNone;
}

// Step 5: run modes stop during button waits and movies; auto mode clicks
// once a click wait or a full page has waited its time and no voice plays;
// the skip modes click every tick.
void TKelScript::RunModeClicks() {
  // Done before the switch, so that a mode stopped here no longer clicks in this tick. A scene
  // skip is exempt and goes on to click through button waits and movies.
  if (!SceneSkipActive && (WaitState == kWaitButton || WaitState == kWaitMovie)) StopModes();
  switch (RunMode) {
    case 0:
      AutoTimer = 0;
      break;
    case 1:
      if (Locked(kLockAuto)) {
        StopModes();
      } else if (AutoTimer == 0 && (WaitState == kWaitClick || WaitState == kWaitPage) &&
                 WaitTime < 1 && !sound_->VoicePlaying()) {
        Click(kNoPosition, kNoPosition, true);
      }
      break;
    case 2:
    case 3:
      if (Locked(kLockSkip))
        StopModes();
      else
        Click(kNoPosition, kNoPosition, true);
      break;
    case 4:
    case 5:
      if (Locked(kLockSceneSkip))
        StopModes();
      else
        Click(kNoPosition, kNoPosition, true);
      break;
    default:
      break;
  }
}

// ---- System buttons ----

TKelScript::ButtonCheck TKelScript::SystemButtonAction(std::string_view action, bool checked) {
  // Returns what the button's check mark should become. Lock bits are not tested here;
  // SystemButtonLook is where they are reported.
  const InputAction a = ActionOfName(action);
  const InputActionInfo& info = ActionInfo(a);
  if (a == A::kNone) return ButtonCheck::kKeep;
  if (info.request != 0) {
    Request = info.request;
    if (a == A::kQuickSave || a == A::kQuickLoad) CheckQuickSave(true);
    if (a == A::kSelectLoad) CheckSelectSave(true);
    return ButtonCheck::kUncheck;
  }
  if (info.runMode == 0) return ButtonCheck::kKeep;  // the clicks
  // Pressing a button that is already checked turns its mode off.
  if (checked) {
    StopModes();
    return ButtonCheck::kUncheck;
  }
  RunMode = info.runMode;
  return ButtonCheck::kCheck;
}

// False means the action has no look of its own, and locked and checked are then left as the
// caller set them. Requests are never shown checked; a mode button is checked while its mode runs.
bool TKelScript::SystemButtonLook(std::string_view action, bool& locked, bool& checked) {
  const InputAction a = ActionOfName(action);
  const InputActionInfo& info = ActionInfo(a);
  switch (a) {
    case A::kNone:
    case A::kClick:
    case A::kKeyClick:
    case A::kSkipClick:
    case A::kConfigVolume:
    case A::kConfigVoice:
    case A::kSceneReturn:
      return false;
    case A::kQuickLoad:
      // Locked by its bit or because the check of the quick save fails; select load follows the
      // same pattern with its own check.
      locked = Locked(info.lockBit) || !CheckQuickSave(false);
      checked = false;
      return true;
    case A::kSelectLoad:
      locked = Locked(info.lockBit) || !CheckSelectSave(false);
      checked = false;
      return true;
    default:
      break;
  }
  if (info.request != 0) {
    locked = Locked(info.lockBit);
    checked = false;
    return true;
  }
  bool may = false;
  switch (info.runMode) {
    case 1:
      may = CanAuto();
      break;
    case 2:
      may = CanSkip();
      break;
    case 3:
      may = CanLogSkip();
      break;
    // The clicks and requests have returned above, so just modes 4 and 5 arrive here.
    default:
      may = CanSceneSkip();
      break;
  }
  locked = !may;
  // A mode that may not run is shown unchecked even if RunMode still holds it, so a button is
  // never both locked and checked.
  checked = may && RunMode == info.runMode;
  return true;
}

}  // namespace kel
