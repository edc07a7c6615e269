/*
 * Runs command texts: ExecuteText cuts a string into commands, ExecuteLine guards nesting and
 * errors, and Dispatch splits one command into words and offers it to the core groups, then to the
 * objects named in Scope. The run stack beside it holds block and subroutine frames, and
 * ScopeLevel has to equal the number of subroutine frames, since expressions are evaluated at that
 * level. Init must come before a game starts, because it installs the file and reader callbacks,
 * loads the player's progress and resets the state. Resets and mode changes pass through the same
 * members, so their order matters.
 */
#include "script/interpreter.h"

#include <new>
#include <stdexcept>

#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "storage/game_files.h"
#include "storage/system_data_file.h"
#include "text/cp932.h"
#include "text/split.h"

namespace kel {

// Each owned member starts as a default object, so the accessors can dereference them before a
// subsystem installs its own.
TKelScript::TKelScript(ScriptContext& context)
    : context_(context),
      reader_(std::make_unique<TKelReader>(context)),
      calc_(std::make_unique<TKelCalculation>(context.log)),
      objects_(std::make_unique<ScriptObjectManager>()),
      compositor_(std::make_unique<ScriptCompositor>()),
      camera_(std::make_unique<ScriptCamera>()),
      backlog_(std::make_unique<TKelLogData>()),
      movie_(std::make_unique<ScriptMoviePlayer>()),
      cursor_(std::make_unique<ScriptLayer>()),
      sys_cursor_(std::make_unique<ScriptLayer>()),
      scene_skip_(std::make_unique<ScriptLayer>()) {}

// Saving depends on Initialised because Init is what loads the progress; without that check, an
// interpreter that was never initialised would write its empty logs over the player's file.
TKelScript::~TKelScript() {
  // The player's progress outlives the game.
  if (Initialised) SaveSystemData(kSystemDataFile);
  // Variables go first: owning object arrays delete their objects through
  // the object manager, which must still exist.
  calc_.reset();
  // Both callbacks capture this, and the context lives on after the interpreter, so the file
  // callback would otherwise be left pointing at a destroyed object.
  if (Initialised) context_.files.SetOnFileLoaded({});
  reader_->OnLineEntered = nullptr;
}

void TKelScript::SetObjectManager(std::unique_ptr<ScriptObjectManager> m) {
  objects_ = m ? std::move(m) : std::make_unique<ScriptObjectManager>();
  // The hooks come from the manager just installed; without this call the variables would keep
  // using those of the one replaced.
  calc_->SetObjectHooks(objects_->ObjectHooks());
}

void TKelScript::SetCursorLayers(std::unique_ptr<ScriptLayer> cursor,
                                 std::unique_ptr<ScriptLayer> sys) {
  cursor_ = cursor ? std::move(cursor) : std::make_unique<ScriptLayer>();
  sys_cursor_ = sys ? std::move(sys) : std::make_unique<ScriptLayer>();
}

void TKelScript::SetSound(ScriptSound* sound) { sound_ = sound ? sound : &default_sound_; }

bool TKelScript::Init() {
  context_.files.SetOnFileLoaded([this](const std::string& name) {
    if (!ViewLogOff) CountFileView(ViewLog, ViewFilters, name);
  });
  reader_->OnLineEntered = [this](const std::string& key, int32_t offset) {
    LineEntered(key, offset);
  };
  // The player's progress: the system variables and the label logs, from
  // the copy when the file itself is damaged.
  if (!LoadSystemData(kSystemDataFile)) LoadSystemData(kSystemDataBackup);
  // ReadLog and ViewLog are not cleared by a reset, so what was just loaded into them survives it.
  ResetState();
  Initialised = true;
  return true;
}

void TKelScript::ResetState() {
  if (OnReset) OnReset();
  // Forced, so the cached answers are asked anew instead of waiting for the 40th call.
  CheckQuickSave(true);
  CheckSelectSave(true);
  // Variables are cleared before the objects, as owning arrays delete their objects through the
  // manager. The predeclared variables are declared only after both are gone.
  calc_->ClearGameVariables();
  objects_->Clear();
  DeclarePredeclared();
  reader_->Reset();
  sound_->ResetChannels();
  compositor_->Reset();
  backlog_->ClearLog();
  camera_->Reset();
  cursor_->Reset();
  sys_cursor_->Reset();
  movie_->Reset();
  TextDialog.Reset();
  context_.files.ResetSearchFolders();
  Scope.fill({});
  RunStack.clear();
  ScopeLevel = 0;
  StopModes();
  WaitState = kWaitNone;
  WaitTime = 0;
  WaitExtra = 0;
  WaitJumpLabel.clear();
  Elapsed = 0;
  TimeTarget = 0;
  WaitChannel = 0;
  RunMode = 0;
  LinesPerTick = kDefaultLinesPerTick;
  // All bits set: every action with a lock bit starts locked, and only clicks are exempt.
  ActionLockMask = 0xFFFFFFFFu;
  InputMask = -1;
  OutputMask = -1;
  for (auto& t : SaveTexts) t.clear();
  SoundPosTarget = 0;
  for (auto& l : ScreenLabels) l.clear();
  VersionText.clear();
  PendingCursorMotion.clear();
  SceneSkipEnabled = 0;
  SceneReturnLabel.clear();
  ReadLogOff = 0;
  ViewLogOff = 0;
  for (auto& f : ViewFilters) f.clear();
  AutoTimer = 0;
  ExtraTime = 0;
  DrawHold = 0;
  TimeFreeze = 0;
}

void TKelScript::ResetGame() {
  ResetState();
  DrawFrame(false, true);
  // The log starts anew before the reset jump, so a failing "@@reset" is
  // the first line of the new log rather than a line nobody lists.
  context_.log.Clear();
  // StartFile is not touched by ResetState, so the jump still finds the script named by StartGame.
  ExecuteText("\\go,\"@@reset\",\"" + StartFile + "\"");
}

void TKelScript::StartGame(std::string_view scriptName) {
  StartFile = std::string(scriptName);
  StopModes();
  ExecuteText("\\go,\"@@TOP\",\"" + StartFile + "\"");
}

void TKelScript::StopModes() {
  RunMode = 0;
  FastMode = false;
  // Only a scene skip leaves deferred state behind, so ending any other mode stops here. The flag
  // is cleared before the members catch up, and a second call does nothing.
  if (!SceneSkipActive) return;
  SceneSkipActive = false;
  cursor_->ApplyDeferred();
  sys_cursor_->ApplyDeferred();
  objects_->ApplySkipStateAll();
  sound_->ApplyDeferred();
  compositor_->EndSkipState();
}

std::array<uint8_t, 16> TKelScript::NewIdentifier() {
  if (IdentifierSource) return IdentifierSource();
  std::array<uint8_t, 16> id{};
  const uint64_t n = ++identifiers_;
  // Lowest byte first: a count of 258 gives id[0] = 2 and id[1] = 1. The count is raised before
  // use, so the first one is 1.
  for (size_t i = 0; i < 8; ++i) id[i] = static_cast<uint8_t>(n >> (8 * i));
  id[8] = 0x4B;  // "Kel": not random, only unique in this run
  id[9] = 0x65;
  id[10] = 0x6C;
  return id;
}

bool TKelScript::AtScriptEnd() const {
  if (WaitState != kWaitNone) return false;
  const TKelReader& r = *reader_;
  if (r.Lines().empty()) return true;
  // With three lines, the reader must be on line index 2 or beyond and its column at or past the
  // end of that line's text.
  return r.CurrentLine() >= static_cast<int32_t>(r.Lines().size()) - 1 &&
         static_cast<size_t>(r.Column()) >= r.LineText().size();
}

// ---- Executing command texts ----

void TKelScript::ExecuteText(std::string_view text) {
  auto pieces = text::SplitList('\\', text, true, 0, true);
  // Piece 0 is whatever stands before the first backslash, so it is not a command. The split
  // removed the backslash, which is put back because ExecuteLine ignores text without a leading
  // backslash or @.
  for (size_t i = 1; i < pieces.size(); ++i)
    if (!pieces[i].empty()) ExecuteLine("\\" + pieces[i]);
}

void TKelScript::ExecuteLine(std::string_view text) {
  std::string_view trimmed = TrimBlanks(text);
  if (trimmed.empty() || (trimmed[0] != '\\' && trimmed[0] != '@')) return;
  // Depths 0 to 31 run; a command nested one deeper is reported and not executed.
  if (execute_depth_ >= kMaxExecuteNesting) {
    ReportError(script_text::CommandsTooDeep() + std::string(trimmed));
  } else {
    if (static_cast<size_t>(execute_depth_) >= word_bufs_.size())
      word_bufs_.push_back(std::make_unique<TWordBuf>());
    // A command can execute further texts while its own words are still in use, so each depth has
    // its own record. The records are held by pointer, so this reference stays valid when the
    // vector grows.
    TWordBuf& words = *word_bufs_[static_cast<size_t>(execute_depth_)];
    ++execute_depth_;
    // Catching here also makes sure the depth is lowered again after a failed allocation.
    try {
      Dispatch(trimmed, words);
    } catch (const std::bad_alloc&) {
      ReportOutOfMemory(words.Words[0]);
    } catch (const std::length_error&) {
      ReportOutOfMemory(words.Words[0]);
    }
    --execute_depth_;
  }
  if (ErrorFlag()) LogPosition();
}

void TKelScript::LogPosition() {
  context_.log.WriteLine(script_text::PositionLead() + reader_->PositionText());
}

// A command that ran out of memory (or asked for a size no container holds)
// is a script error like any other; the engine goes on.
void TKelScript::ReportOutOfMemory(std::string_view command) {
  // At most 64 bytes of the command word are copied, which keeps the report small even when the
  // word itself was huge.
  ReportError(script_text::OutOfMemory() + std::string(TrimBlanks(command).substr(0, 64)));
}

void TKelScript::Dispatch(std::string_view text, TWordBuf& words) {
  SplitWords(words, text, ',');  // text is not blank: the record is cleared first
  if (words.Overflow) {
    ReportError(script_text::TooManyArguments() + std::string(text));
    return;
  }
  const int32_t code = CommandCode(words.Words[0]);
  // The first group to return true ends the dispatch, so objects see only commands that no core
  // group claimed.
  if (ControlFlowCommand(*this, code, words)) return;
  if (JumpCommand(*this, code, words)) return;
  if (LabelLineCommand(*this, words)) return;
  if (BuiltinCommand(*this, code, words)) return;
  // Taken before any object runs, so a removal caused by the first one is already noticed.
  const uint64_t removals = objects_->RemovalCount();
  for (const auto& name : Scope) {
    if (name.empty()) continue;
    switch (objects_->ObjectCommand(*this, name, code, words)) {
      case ScriptObjectManager::CommandResult::kRefused: {
        ReportError(script_text::UndefinedCommand() + std::string(text));
        break;
      }
      case ScriptObjectManager::CommandResult::kNotBuilt: {
        // A command of the object's kind that this engine cannot run yet, as
        // opposed to a misspelt one.
        ReportError(script_text::NotBuiltCommand() + std::string(text));
        break;
      }
      default:
        break;
    }
    // Objects were freed (a reset or a load): the names left may stand for
    // other objects now.
    if (objects_->RemovalCount() != removals) break;
  }
}

// ---- Run stack ----

bool TKelScript::Skipping() const {
  // Searched from the innermost frame outwards. A subroutine frame ends the search, so a skipping
  // block around the call does not affect the subroutine's body.
  for (auto it = RunStack.rbegin(); it != RunStack.rend(); ++it) {
    if (it->FrameKind == kFrameSubroutine) return false;
    if (IsSkippingKind(it->FrameKind)) return true;
  }
  return false;
}

bool TKelScript::PushFrame(uint8_t kind) {
  // Checked before anything is added: on false, the stack and ScopeLevel are unchanged, and the
  // caller must not pop a frame for it.
  if (RunStack.size() >= kMaxRunStackFrames) {
    ReportError(script_text::BlocksTooDeep());
    return false;
  }
  TScriptRunStack& f = RunStack.emplace_back();
  f.FrameKind = kind;
  f.FrameFile = reader_->ScriptName();
  f.FrameLabel = reader_->CurrentLabel();
  f.FrameOffset = reader_->LabelOffset();
  f.FrameColumn = reader_->Column();
  if (kind == kFrameSubroutine) ++ScopeLevel;
  return true;
}

// Lowers the level but leaves the locals in place; dropping them is up to AfterFrameChange.
void TKelScript::PopFrame() {
  if (RunStack.empty()) return;
  if (RunStack.back().FrameKind == kFrameSubroutine) --ScopeLevel;
  RunStack.pop_back();
}

void TKelScript::TruncateFrames(size_t count) {
  // Never grows the stack: a count at or above the present size changes nothing.
  if (count >= RunStack.size()) return;
  RunStack.resize(count);
  RecountScopeLevel();
}

void TKelScript::RecountScopeLevel() {
  // Frames of subroutine, block, subroutine give level 2.
  int32_t n = 0;
  for (const auto& f : RunStack)
    if (f.FrameKind == kFrameSubroutine) ++n;
  ScopeLevel = n;
}

// framesBefore must be the stack size from before the jump. Going from level 3 to 1 drops the
// locals of levels 2 and 3, while a jump that keeps the frame count keeps the locals and only
// refreshes the self file names.
void TKelScript::AfterFrameChange(size_t framesBefore) {
  UpdateSelfFile();
  if (RunStack.size() == framesBefore) return;
  RecountScopeLevel();
  calc_->DropLocalScopesAbove(ScopeLevel);
}

}  // namespace kel
