// One tick of the interpreter and the drawing of its frame.
#include <algorithm>
#include <climits>

#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/value.h"

namespace kel {

namespace {
constexpr int32_t kElapsedCap = 0x0FFFFFFF;
}

void TKelScript::Step(int32_t elapsed, bool processInput) {
  Request = 0;
  // The scene-skip picture: shown from its start on the first tick of a
  // scene skip without loading; the layers defer their changes meanwhile.
  if (RunMode == 5) {
    if (!SceneSkipActive) scene_skip_->ShowFromStart();
    scene_skip_->Update(0xFFFF, elapsed);
    SceneSkipActive = true;
  }
  FastMode = InFastRunMode();
  if (processInput && !SceneSkipActive) ProcessInput();
  RunModeClicks();

  // Timers.
  if (elapsed < 0) elapsed = 0;
  Elapsed = static_cast<int32_t>(std::min<int64_t>(int64_t{Elapsed} + elapsed, kElapsedCap));
  if (DrawHold > 0) --DrawHold;
  if (TimeFreeze > 0) --TimeFreeze;
  int32_t dt = TimeFreeze > 0 ? 0 : elapsed;
  dt = static_cast<int32_t>(std::min<int64_t>(int64_t{dt} + ExtraTime, kElapsedCap));
  ExtraTime = 0;
  if (WaitTime > 0) {
    WaitTime = WaitTime > dt ? WaitTime - dt : 0;
    WaitExtra = WaitExtra > dt ? WaitExtra - dt : 0;
  }
  if (dt > 0) AdvanceMembers(dt);

  // Auto mode: a page that has just filled waits its click time.
  if (PrevWaitState == kWaitMessage && WaitState == kWaitPage) {
    const int64_t grown =
        int64_t{AutoTimer} + context_.storage.settings.active.AutoPlayClickTime;
    AutoTimer = static_cast<int32_t>(std::clamp<int64_t>(grown, 0, INT32_MAX));
  }
  AutoTimer = AutoTimer > dt ? AutoTimer - dt : 0;
  PrevWaitState = WaitState;

  // The line loop (the fast flag may have been set or cleared by this
  // tick's clicks).
  for (int i = 0;; ++i) {
    if (FastMode ? i > kFastModeLines - 1 : i >= std::max<int32_t>(LinesPerTick, 1)) break;
    if (DrawHold > 0 || Request != 0) break;
    if (WaitState == kWaitNone) {
      std::string text;
      try {
        text = reader_->ReadCommand();
      } catch (const std::bad_alloc&) {
        ReportOutOfMemory("");
      }
      // An error while reading (a line grown too long) stops before it runs.
      if (ErrorFlag()) {
        LogPosition();
        break;
      }
      ExecuteLine(text);
    } else if (WaitOver()) {
      if (WaitState != kWaitMessage && WaitState != kWaitPage) WaitState = kWaitNone;
    }
    if (WaitState != kWaitNone || ErrorFlag()) break;
  }
  if (FastMode) AutoTimer = 0;
}

// Whether the current wait is over; the message waits compute their new
// state themselves.
bool TKelScript::WaitOver() {
  switch (WaitState) {
    case kWaitTime:
    case kWaitClick:
      return WaitTime == 0;
    case kWaitButton:
      if (WaitTime != 0) return false;
      ButtonWaitTimedOut();
      return true;
    case kWaitStopwatch:
      return Elapsed >= TimeTarget;
    case kWaitSoundPos:
      return !sound_->StreamPlaying(SoundChannel) ||
             sound_->StreamPositionMs(SoundChannel) >= SoundPosTarget;
    case kWaitMessage:
    case kWaitPage:
      WaitState = objects_->MessageWaitState();
      return WaitState == kWaitNone;
    case kWaitSoundEnd:
      return WaitChannel == kNoChannel || !sound_->StreamPlaying(WaitChannel);
    case kWaitMovie:
      if (movie_->IsPlaying()) return false;
      movie_->Stop();
      return true;
    default:
      return true;
  }
}

void TKelScript::ButtonWaitTimedOut() {
  SetButtonResults({}, 0, {});
  if (FastMode) StopModes();
}

void TKelScript::SetButtonResults(const std::string& name, int32_t number, std::string text) {
  WriteGlobal("ResultBtn", 0, MakeObjectValue(name));
  WriteGlobal("ResultBtnInt", 0, MakeIntValue(number));
  WriteGlobal("ResultBtnStr", 0, MakeStringValue(std::move(text)));
}

void TKelScript::AdvanceMembers(int32_t dt) {
  objects_->UpdateSystemButtons(*this);
  camera_->Advance(dt);
  SelectWaitCursor();
  cursor_->Update(InputMask, dt);
  if (!PendingCursorMotion.empty()) {
    sys_cursor_->SetMotionByName(PendingCursorMotion, true);
    PendingCursorMotion.clear();
  }
  sys_cursor_->Update(InputMask, dt);
  objects_->SetOffset(camera_->OffsetX(), camera_->OffsetY());
  objects_->UpdateAll(InputMask, dt, kGroupsAllScripted);
  compositor_->Advance(dt);
  movie_->Advance(dt);
}

// The cursor motion that shows what the script waits for.
void TKelScript::SelectWaitCursor() {
  const char* motion = "*Default";
  switch (WaitState) {
    case kWaitTime:
      if (RunMode == 0) motion = "*OnWait";
      break;
    case kWaitClick:
      if (WaitTime < 0) motion = RunMode == 0 ? "*OnClick" : RunMode == 1 ? "*OnAuto" : motion;
      break;
    case kWaitMessage:
      if (RunMode == 0) motion = "*OnMessage";
      break;
    case kWaitPage:
      motion = RunMode == 0 ? "*OnScroll" : RunMode == 1 ? "*OnAuto" : motion;
      break;
    case kWaitButton:
      motion = "*OnButton";
      break;
    case kWaitSoundEnd:
      if (RunMode == 0) motion = "*OnWave";
      break;
    default:
      break;
  }
  if (!cursor_->HasMotion(motion)) motion = "*Default";
  cursor_->SetMotionByName(motion, false);
}

void TKelScript::DrawFrame(bool interlace, bool drawOverlays) {
  if (WaitState == kWaitMovie) {
    compositor_->DrawMovie();
    return;
  }
  if (SceneSkipActive) {
    scene_skip_->Draw(0xFFFF);
  } else if (drawOverlays) {
    cursor_->Draw(OutputMask);
    sys_cursor_->Draw(OutputMask);
    objects_->DrawAll(OutputMask, drawOverlays, kGroupsAllScripted);
  }
  compositor_->Compose(interlace);
}

}  // namespace kel
