// When the run modes may start, the scene skip and the scene return, the
// checks for quick and select saves, and the read log (what the skip of
// read text stops at).
#include "script/interpreter.h"
#include "script/run_stack.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr std::string_view kQuickSaveFile = "QuickSaveData.svd";
constexpr std::string_view kSelectSaveFile = "SelectSaveData.svd";
// The cached answer is asked again on every 40th call.
constexpr int kSaveCheckCalls = 40;

bool IsRawLabel(std::string_view label) { return label.size() > 2 && label.substr(0, 3) == "@@!"; }

}  // namespace

bool TKelScript::CanAuto() const {
  return WaitState != kWaitButton && WaitState != kWaitMovie && !Locked(kLockAuto);
}

bool TKelScript::CanSkip() const {
  return WaitState != kWaitButton && WaitState != kWaitMovie && !Locked(kLockSkip);
}

bool TKelScript::CanLogSkip() { return CanSkip() && IsPositionRead(); }

bool TKelScript::CanSceneSkip() const {
  return !Locked(kLockSceneSkip) && WaitState != kWaitButton && WaitState != kWaitMovie &&
         SceneSkipEnabled != 0;
}

bool TKelScript::StartSceneSkip(bool withoutLoading) {
  if (!CanSceneSkip()) return false;
  RunMode = withoutLoading ? 5 : 4;
  return true;
}

bool TKelScript::CanSceneReturn() const {
  if (Locked(kLockSceneSkip) || SceneReturnLabel.empty()) return false;
  if (text::EqualsNoCase(reader_->CurrentLabel(), SceneReturnLabel)) return false;
  for (const TScriptRunStack& f : RunStack)
    if (f.FrameKind == kFrameSubroutine && text::EqualsNoCase(f.FrameLabel, SceneReturnLabel))
      return true;
  return false;
}

bool TKelScript::ReturnToScene() {
  if (!CanSceneReturn()) return false;
  ExecuteText("\\ret," + SceneReturnLabel);
  WaitState = kWaitNone;
  WaitTime = 0;
  WaitExtra = 0;
  return true;
}

bool TKelScript::CheckSave(SaveCheck& check, std::string_view file, bool force) {
  if (context_.storage.settings.active.QuickSaveMode == 1) return true;
  if (++check.calls >= kSaveCheckCalls || force) {
    check.exists = SaveFileExists && SaveFileExists(file);
    check.calls = 0;
  }
  return check.exists;
}

bool TKelScript::CheckQuickSave(bool force) {
  return CheckSave(quick_save_check_, kQuickSaveFile, force);
}

bool TKelScript::CheckSelectSave(bool force) {
  return CheckSave(select_save_check_, kSelectSaveFile, force);
}

// The key is the label's own file (an included file's label is recorded
// under that file) followed by the label. Inside a raw label the innermost
// caller outside raw labels stands for the position.
bool TKelScript::IsPositionRead() {
  std::string key;
  int32_t offset = 0;
  const TLabelEntry* label = reader_->CurrentLabelEntry();
  if (label && !label->Raw) {
    key = label->FileName + label->Name;
    offset = reader_->LabelOffset();
  } else {
    const TScriptRunStack* frame = nullptr;
    for (auto it = RunStack.rbegin(); it != RunStack.rend(); ++it) {
      if (!IsRawLabel(it->FrameLabel)) {
        frame = &*it;
        break;
      }
    }
    if (!frame) return false;
    // A caller in the script loaded now names its label's own file; one in
    // another script only its script's.
    std::string file = frame->FrameFile;
    if (text::EqualsNoCase(file, reader_->ScriptName())) {
      const std::string own = reader_->FileOfLabel(frame->FrameLabel);
      if (!own.empty()) file = own;
    }
    key = file + text::LowerAscii(frame->FrameLabel);
    offset = frame->FrameOffset;
  }
  const int32_t stored = ReadLog.GetCount(key);
  return stored >= 0 && offset < stored;
}

void TKelScript::LineEntered(const std::string& key, int32_t offset) {
  if (ReadLogOff) {
    if (RunMode == 3) StopModes();
    return;
  }
  // A new line: the skip of read text stops at the first line not read.
  if (ReadLog.SetCount(key, offset, false) && RunMode == 3) StopModes();
}

}  // namespace kel
