// Blocks on the run stack: \if / \then / \else, \for loops, \case / \ans, and
// the closers \fi, \end and \next (the three are one command). A block whose
// body does not run is skipped: its commands are still read one by one and
// only these commands act, so nested blocks are counted.
#include "platform/false_warnings.h"
#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/script_messages.h"
#include "text/cp932.h"

namespace kel {

namespace {

TScriptRunStack* Top(TKelScript& s) { return s.RunStack.empty() ? nullptr : &s.RunStack.back(); }

bool IsTrue(const TReturnValue& v) { return v.ValueKind == kValueInteger && v.IntValue == 1; }

void If(TKelScript& s, const TWordBuf& w) {
  if (s.Skipping()) {
    s.PushFrame(kFrameIfOuter);
    return;
  }
  if (!s.PushFrame(kFrameFailed)) return;
  TReturnValue v = s.Evaluate(w.Word(1));
  TScriptRunStack& f = s.RunStack.back();
  if (v.ValueKind != kValueInteger) {
    s.ReportError(script_text::IfBadCondition() + std::string(w.Word(1)));
    return;
  }
  f.FrameArgs[0] = DecimalText(v.IntValue);
  f.FrameKind = f.FrameArgs[0] == "1" ? kFrameIfRunning : kFrameIfSkipped;
}

void Then(TKelScript& s, const TWordBuf&) {
  TScriptRunStack* f = Top(s);
  if (!f || f->FrameKind < kFrameIfOuter || f->FrameKind > kFrameIfSkipped) {
    // The message names \else: kept as the engine has always written it.
    s.ReportError(script_text::ElseOutsideIf());
    return;
  }
  if (f->FrameKind == kFrameIfOuter) return;
  f->FrameKind = f->FrameArgs[0] == "1" ? kFrameIfRunning : kFrameIfSkipped;
}

void Else(TKelScript& s, const TWordBuf&) {
  TScriptRunStack* f = Top(s);
  if (!f) {
    s.ReportError(script_text::ElseWithoutIf());
    return;
  }
  switch (f->FrameKind) {
    case kFrameIfOuter:
    case kFrameCaseOuter:
      return;
    case kFrameIfRunning:
    case kFrameIfSkipped:
      // Only a condition of exactly 0 runs the else branch.
      f->FrameKind = f->FrameArgs[0] == "0" ? kFrameIfRunning : kFrameIfSkipped;
      return;
    case kFrameCaseRunning:
    case kFrameCaseSkipped:
      f->FrameKind = f->FrameArgs[1] == "0" ? kFrameCaseRunning : kFrameCaseSkipped;
      return;
    default:
      s.ReportError(script_text::ElseWithoutIf());
  }
}

void For(TKelScript& s, const TWordBuf& w) {
  if (s.Skipping()) {
    s.PushFrame(kFrameForOuter);
    return;
  }
  // Every further pass starts at the command text after this one.
  if (!s.PushFrame(kFrameFailed)) return;
  std::string condition, step;
  switch (w.Count) {
    case 1:
      condition = "1";
      break;
    case 2:
      condition = w.Word(1);
      break;
    case 3:
    case 4:
      s.Evaluate(w.Word(1));
      condition = w.Word(2);
      step = w.Word(3);
      break;
    default: {
      s.ReportError(script_text::ForBadArguments());
    }
  }
  // The evaluation may not touch the frame: take it again afterwards.
  bool run = IsTrue(s.Evaluate(condition));
  TScriptRunStack& f = s.RunStack.back();
  f.FrameArgs[0] = std::move(condition);
  f.FrameArgs[1] = std::move(step);
  f.FrameKind = run ? kFrameForRunning : kFrameForEnded;
}

void Case(TKelScript& s, const TWordBuf& w) {
  if (s.Skipping()) {
    s.PushFrame(kFrameCaseOuter);
    return;
  }
  if (w.Count != 2) {
    s.ReportError(script_text::CaseBadArguments());
    return;
  }
  if (!s.PushFrame(kFrameFailed)) return;
  TReturnValue v = s.Evaluate(w.Word(1));
  TScriptRunStack& f = s.RunStack.back();
  f.FrameArgs[0] =
      v.ValueKind == kValueInteger ? DecimalText(v.IntValue) : "\"" + v.TextValue + "\"";
  KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
  f.FrameArgs[1] = "0";
  KEL_GCC12_FALSE_WARNING_END
  f.FrameKind = kFrameCaseSkipped;  // until an \ans matches
}

void Ans(TKelScript& s, const TWordBuf& w) {
  TScriptRunStack* f = Top(s);
  if (!f) {
    s.ReportError(script_text::AnsWithoutCase());
    return;
  }
  if (f->FrameKind == kFrameCaseOuter) return;
  if (f->FrameKind != kFrameCaseRunning && f->FrameKind != kFrameCaseSkipped) {
    s.ReportError(script_text::AnsWithoutCase());
    return;
  }
  f->FrameKind = kFrameCaseSkipped;
  const std::string selected = f->FrameArgs[0];
  const size_t depth = s.RunStack.size();
  for (int k = 1; k < w.Count; ++k) {
    bool match = IsTrue(s.Evaluate(selected + " == " + std::string(w.Word(k))));
    if (s.RunStack.size() != depth) return;
    if (match) {
      s.RunStack.back().FrameKind = kFrameCaseRunning;
      KEL_GCC12_FALSE_WARNING_BEGIN("-Wrestrict")  // a one-character literal
      s.RunStack.back().FrameArgs[1] = "1";
      KEL_GCC12_FALSE_WARNING_END
      return;
    }
  }
}

void Close(TKelScript& s, const TWordBuf&) {
  TScriptRunStack* f = Top(s);
  if (!f || f->FrameKind == kFrameFailed || f->FrameKind == kFrameSubroutine) {
    s.ReportError(script_text::EndWithoutBlock());
    return;
  }
  if (f->FrameKind != kFrameForRunning && f->FrameKind != kFrameForContinue) {
    s.PopFrame();
    return;
  }
  const std::string step = f->FrameArgs[1];
  const std::string condition = f->FrameArgs[0];
  const size_t depth = s.RunStack.size();
  s.Evaluate(step);
  bool again = IsTrue(s.Evaluate(condition));
  if (s.RunStack.size() != depth) return;
  TScriptRunStack& loop = s.RunStack.back();
  if (!again) {
    s.PopFrame();
    return;
  }
  if (!s.Reader().JumpToLabel(loop.FrameLabel, loop.FrameOffset, loop.FrameColumn)) {
    // Without the label it began at, the loop cannot go back: end it here
    // rather than leave a running loop frame behind.
    std::string label = loop.FrameLabel;
    s.PopFrame();
    s.ReportError(script_text::NextWithoutFor() + label);
    return;
  }
  loop.FrameKind = kFrameForRunning;
}

constexpr CommandEntry kControlFlow[] = {
    {"if"_cmd, If},     {"then"_cmd, Then}, {"else"_cmd, Else}, {"fi"_cmd, Close},
    {"end"_cmd, Close}, {"next"_cmd, Close}, {"for"_cmd, For},  {"case"_cmd, Case},
    {"ans"_cmd, Ans},
};

}  // namespace

bool ControlFlowCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  if (RunFromTable(kControlFlow, code, script, words)) return true;
  return script.Skipping();
}

}  // namespace kel
