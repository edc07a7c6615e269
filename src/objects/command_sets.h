// Object command sets: each kind's commands by command code. A set answers
// whether it knew the command; a known command that fails reports its own
// message and still answers true. Each family's source ends in a table of
// {command code, handler}.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "objects/object_data.h"
#include "script/command_code.h"
#include "script/interpreter.h"
#include "script/value.h"
#include "script/word_buf.h"

namespace kel {

using ObjectCommandSet = bool (*)(TKelScript& script, int32_t code, const TWordBuf& words,
                                  TKelObjectDataCustom& object);

// The command set of a kind, or null for a kind whose commands are not there
// yet (every command sent to it is undefined).
ObjectCommandSet CommandSetOfKind(uint8_t kind);

// One entry of a command family's table.
struct ObjectCommand {
  int32_t code;
  void (*run)(TKelScript& script, const TWordBuf& words, TKelObjectDataCustom& object);
};

// Runs the entry of code; false when the table has none.
inline bool RunObjectCommand(std::span<const ObjectCommand> table, TKelScript& script, int32_t code,
                             const TWordBuf& words, TKelObjectDataCustom& object) {
  for (const ObjectCommand& c : table) {
    if (c.code != code) continue;
    c.run(script, words, object);
    return true;
  }
  return false;
}

// Arguments: word i (1 = the first argument) evaluated at the running
// subroutine level; an absent argument is evaluated like an empty word.
inline TReturnValue Arg(TKelScript& s, const TWordBuf& w, int i) { return s.Evaluate(w.Word(i)); }
inline int32_t ArgInt(TKelScript& s, const TWordBuf& w, int i) { return Arg(s, w, i).IntValue; }
inline std::string ArgText(TKelScript& s, const TWordBuf& w, int i) {
  return Arg(s, w, i).TextValue;
}
inline bool HasArg(const TWordBuf& w, int i) { return i >= 1 && i < w.Count; }

// To yield: unless in a fast mode, no further command texts run in this tick
// nor in the next one (as \draw does).
void YieldLines(TKelScript& s);

// The command sets of this library, by kind.
bool MathCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool FileCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool ReplaceCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool PathCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool TcpCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool ExtendCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool SkipLogCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);
bool FileLogCommands(TKelScript&, int32_t, const TWordBuf&, TKelObjectDataCustom&);

}  // namespace kel
