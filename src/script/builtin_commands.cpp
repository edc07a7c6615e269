// Built-in commands: declarations (\var, \gvar, \svar, \del, \vexs), \cal,
// and the debugging commands accepted and ignored; the text commands are in
// string_commands.cpp.
#include "script/command_code.h"
#include "script/command_groups.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/scope_commands.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "script/variable_table.h"
#include "text/cp932.h"

namespace kel {

namespace {

// Word 1 is the type and the words from 2 on are the names, each declared on its own, so one that
// fails does not stop the rest.
void Declare(TKelScript& s, const TWordBuf& w, int table) {
  // Blanks around the type word are not part of it.
  const std::string type = text::LowerAscii(TrimBlanks(w.Word(1)));
  uint8_t kind;
  uint16_t flags = kVarAllFlags;
  std::string objectType;
  if (type == "int") {
    kind = kValueInteger;
  } else if (type == "str") {
    kind = kValueString;
  } else if (table != kTableSystem && s.Objects().IsDeclarableType(type)) {
    kind = kValueObject;
    flags = kVarRead | kVarUndeclare;  // object variables are not assigned to
    objectType = type;
  } else {
    // 0xFF marks an unknown type; no name is tried and the error below is reported.
    kind = 0xFF;
  }
  bool attempted = false;
  if (kind != 0xFF) {
    for (int k = 2; k < w.Count; ++k) {
      std::string_view name = w.Word(k);
      if (name.empty()) continue;
      attempted = true;
      // A name already visible fails silently.
      s.Calc().DeclareVariable(name, objectType, flags, table, kind, s.ScopeLevel);
    }
  }
  // Also reached with a valid type when no name was given or all were empty. The message shows the
  // type trimmed and in lower case.
  if (!attempted) {
    s.ReportError(script_text::ObjectCannotBeMade() + type);
  }
}

void Var(TKelScript& s, const TWordBuf& w) { Declare(s, w, kTableLocal); }
void Gvar(TKelScript& s, const TWordBuf& w) { Declare(s, w, kTableGlobal); }
void Svar(TKelScript& s, const TWordBuf& w) { Declare(s, w, kTableSystem); }

// Names that are not found are passed over without an error.
void Del(TKelScript& s, const TWordBuf& w) {
  for (int k = 1; k < w.Count; ++k) s.Calc().DeleteVariable(w.Word(k), s.ScopeLevel);
}

// The result is the number of the table that holds the name, or kTableNone when it is not visible
// from the current scope.
void Vexs(TKelScript& s, const TWordBuf& w) {
  s.SetResultInt(s.Calc().TableOf(w.Word(1), s.ScopeLevel));
}

// Values are dropped; only a none result is reported, and the remaining expressions are still
// evaluated.
void Cal(TKelScript& s, const TWordBuf& w) {
  for (int k = 1; k < w.Count; ++k) {
    std::string_view arg = w.Word(k);
    if (s.Evaluate(arg).IsNone())
      s.ReportError(script_text::CalculationFailed() + std::string(arg));
  }
}

// Having an entry for these commands lets them count as handled.
void Ignore(TKelScript&, const TWordBuf&) {}

constexpr CommandEntry kBuiltins[] = {
    {"cal"_cmd, Cal},   {"var"_cmd, Var},       {"gvar"_cmd, Gvar},     {"svar"_cmd, Svar},
    {"del"_cmd, Del},   {"vexs"_cmd, Vexs},     {"ddlg"_cmd, Ignore},   {"dbrk"_cmd, Ignore},
    {"dout"_cmd, Ignore}, {"scp"_cmd, ScopeCommand}, {"swap"_cmd, SwapCommand},
};

}  // namespace

// The groups are asked in order and the first to return true ends the search, so a code in
// kBuiltins takes precedence over the string and wait commands.
bool BuiltinCommand(TKelScript& script, int32_t code, const TWordBuf& words) {
  return RunFromTable(kBuiltins, code, script, words) || StringCommand(script, code, words) ||
         WaitCommand(script, code, words);
}

}  // namespace kel
