// Jumps between labels: \go starts afresh, \jmp stays in the current
// subroutine, \sub calls with up to 16 parameters, \ret returns; the loop
// exits \brk and \cnt; and label lines.
#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "script/value_text.h"
#include "script/variable_table.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {

namespace {

// A bare "@@" is too short to count as a label.
bool StartsWithAtAt(std::string_view s) { return s.size() > 2 && s[0] == '@' && s[1] == '@'; }

// The file argument: "self" when missing, empty or "self"; else the value's
// text resolved through the game-file lookup (empty when no file has it).
std::string FileArgument(TKelScript& s, const TWordBuf& w) {
  std::string_view word = w.Word(2);
  if (word.empty() || text::EqualsNoCase(word, "self")) return "self";
  // The callers treat an empty result as a failed jump and do not pass it to the reader.
  return s.Files().Resolve(s.Evaluate(word).TextValue);
}

std::string JumpFailure(const std::string& message, const TWordBuf& w) {
  return message + std::string(w.Word(1)) + ":" + std::string(w.Word(2));
}

void Go(TKelScript& s, const TWordBuf& w) {
  const size_t before = s.RunStack.size();
  std::string_view first = w.Word(1);
  // One leading "@" is enough to take the word literally here, while LabelArgument wants "@@"; the
  // text of an evaluated word is used unchecked.
  std::string label = (!first.empty() && first[0] == '@') ? std::string(first)
                                                          : s.Evaluate(first).TextValue;
  std::string file = FileArgument(s, w);
  if (file.empty() || !s.Reader().JumpToFileLabel(file, label)) {
    s.ReportError(JumpFailure(script_text::GoTargetMissing(), w));
  } else {
    // Cleared only once the jump has succeeded, so a failed \go keeps the open frames.
    s.RunStack.clear();
    s.WaitState = kWaitNone;
  }
  s.AfterFrameChange(before);
}

// Index of the innermost subroutine frame, or -1.
int InnermostSubroutine(const TKelScript& s) {
  // The index is tested before it is decremented, so the unsigned counter visits 0 and then stops;
  // an empty stack goes straight to -1.
  for (size_t i = s.RunStack.size(); i-- > 0;)
    if (s.RunStack[i].FrameKind == kFrameSubroutine) return static_cast<int>(i);
  return -1;
}

void Jmp(TKelScript& s, const TWordBuf& w) {
  const size_t before = s.RunStack.size();
  std::string label = LabelArgument(s, w.Word(1));
  std::string file = FileArgument(s, w);
  if (file.empty() || !s.Reader().JumpToFileLabel(file, label)) {
    s.ReportError(JumpFailure(script_text::JmpTargetMissing(), w));
  } else {
    // Keeps the subroutine frame and drops the blocks above it: with frames subroutine, loop, loop
    // the index is 0 and one frame stays. Outside a subroutine, -1 + 1 empties the stack.
    s.TruncateFrames(static_cast<size_t>(InnermostSubroutine(s) + 1));
  }
  s.AfterFrameChange(before);
}

void Sub(TKelScript& s, const TWordBuf& w) {
  const size_t before = s.RunStack.size();
  if (s.ScopeLevel >= TKelScript::kMaxSubroutineDepth) {
    s.ReportError(script_text::SubTooDeep() + std::string(w.Word(1)));
    return;
  }
  std::string label = LabelArgument(s, w.Word(1));
  std::string file = FileArgument(s, w);
  // Taken before the push, because the arguments below are evaluated at the caller's level while
  // the parameters are declared one level deeper.
  const int32_t caller = s.ScopeLevel;
  // The return position: right after this command.
  if (!s.PushFrame(kFrameSubroutine)) return;
  if (file.empty() || !s.Reader().JumpToFileLabel(file, label)) {
    // The return position had to be saved before the jump moved the reader, so a failed jump takes
    // the frame off again.
    s.PopFrame();
    s.ReportError(JumpFailure(script_text::SubTargetMissing(), w));
    s.AfterFrameChange(before);
    return;
  }
  const int32_t level = caller + 1;
  TValue& locals = s.Calc().LocalVars;
  // Locals of this level left behind by an earlier call go first.
  locals.DropScopesAbove(caller);
  locals.Declare("ParamCount", "", false, kVarRead, kValueInteger, level, 1, 1, 1, 1);
  locals.Declare("ParamInt", "", false, kVarRead, kValueInteger, level, 1, 1, 1, 16);
  locals.Declare("ParamStr", "", false, kVarRead, kValueString, level, 1, 1, 1, 16);
  int32_t last = 0;
  TKelCalculation& calc = s.Calc();
  // Words 0 to 2 are the command, label and file, so parameter j is word j + 3. A skipped blank
  // still counts when a later one is given: "5", blank, "x" gives ParamCount 3.
  for (int j = 0; j < 16; ++j) {
    std::string_view arg = TrimBlanks(w.Word(j + 3));
    if (arg.empty()) continue;
    const bool errorsOn = calc.ErrorsOn();
    // An argument that yields no value is passed as its own text, so errors are silenced while
    // trying it. The former setting is restored, as errors may already have been off.
    calc.SetErrorsOn(false);
    TReturnValue v = calc.Evaluate(arg, caller);
    calc.SetErrorsOn(errorsOn);
    int32_t number = v.IsNone() ? IntOfText(arg, 0) : v.IntValue;
    std::string text = v.IsNone() ? std::string(arg) : v.TextValue;
    locals.WriteValue("ParamInt", ValueIndex::Single(j), true, MakeIntValue(number), level);
    locals.WriteValue("ParamStr", ValueIndex::Single(j), true, MakeStringValue(text), level);
    last = j + 1;
  }
  locals.WriteValue("ParamCount", ValueIndex::Single(0), true, MakeIntValue(last), level);
  s.AfterFrameChange(before);
}

// Without a label the innermost subroutine ends. With one, the search goes outward to a frame
// whose saved position lies in that label, which is where the call was made, not the label called.
// If @@a called @@b and @@b called @@c, "\ret @@a" drops both frames.
void Ret(TKelScript& s, const TWordBuf& w) {
  const size_t before = s.RunStack.size();
  std::string label = LabelArgument(s, w.Word(1));
  int found = -1;
  for (size_t i = s.RunStack.size(); i-- > 0;) {
    const TScriptRunStack& f = s.RunStack[i];
    if (f.FrameKind != kFrameSubroutine) continue;
    if (label.empty() || text::EqualsNoCase(f.FrameLabel, label)) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (found < 0) {
    s.ReportError(script_text::RetWithoutSub() + label);
    return;
  }
  // A copy, since truncating removes the frame whose position is needed next.
  TScriptRunStack frame = s.RunStack[static_cast<size_t>(found)];
  s.TruncateFrames(static_cast<size_t>(found));
  TKelReader& r = s.Reader();
  if (!r.LoadScript(frame.FrameFile, false) ||
      !r.JumpToLabel(frame.FrameLabel, frame.FrameOffset, frame.FrameColumn)) {
    // The caller's place is gone (its file or label): say so instead of
    // running on wherever the reader stands.
    s.ReportError(script_text::RetTargetMissing() + frame.FrameFile + ":" + frame.FrameLabel);
  }
  s.AfterFrameChange(before);
}

// \brk and \cnt: the innermost running loop of the current subroutine.
void LoopExit(TKelScript& s, uint8_t newKind, const std::string& message) {
  for (size_t i = s.RunStack.size(); i-- > 0;) {
    TScriptRunStack& f = s.RunStack[i];
    if (f.FrameKind == kFrameSubroutine) break;
    if (f.FrameKind == kFrameForRunning) {
      // The frame is only marked here and stays on the stack, as do the frames above it.
      f.FrameKind = newKind;
      s.UpdateSelfFile();
      return;
    }
  }
  s.ReportError(message);
  s.UpdateSelfFile();
}

void Brk(TKelScript& s, const TWordBuf&) {
  LoopExit(s, kFrameForEnded, script_text::BrkOutsideFor());
}

void Cnt(TKelScript& s, const TWordBuf&) {
  LoopExit(s, kFrameForContinue, script_text::CntOutsideFor());
}

constexpr CommandEntry kJumps[] = {
    {"go"_cmd, Go},   {"jmp"_cmd, Jmp}, {"sub"_cmd, Sub},
    {"ret"_cmd, Ret}, {"brk"_cmd, Brk}, {"cnt"_cmd, Cnt},
};

}  // namespace

std::string LabelArgument(TKelScript& script, std::string_view word) {
  if (StartsWithAtAt(word)) return std::string(word);
  if (word.empty()) return {};
  std::string text = script.Evaluate(word).TextValue;
  // Text without "@@" becomes an empty label, which \ret takes as no label given.
  return StartsWithAtAt(text) ? text : std::string();
}

bool JumpCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  return RunFromTable(kJumps, code, script, words);
}

bool LabelLineCommand(TKelScript& script, const TWordBuf& words) {
  if (!StartsWithAtAt(words.Word(0))) return false;
  if (!script.RunStack.empty()) {
    // Only the top frame decides. A label inside another kind of block is reported, yet the line
    // still counts as handled.
    uint8_t kind = script.RunStack.back().FrameKind;
    if (kind != kFrameFailed && kind != kFrameSubroutine) {
      script.ReportError(script_text::LabelInsideBlock());
    }
  }
  script.UpdateSelfFile();
  return true;
}

}  // namespace kel
