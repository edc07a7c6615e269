// Object command sets: each kind's commands, found by command code. A set
// answers whether it knew the command; a known command that fails reports its
// own message and still counts as known.
//
// How to add a kind's commands:
//  1. Write objects/<family>_commands.cpp (one source per family). It ends in
//     a table of rows {"name", Handler}, one per command as scripts write it
//     (the row works out the command code from the name), and the set:
//       constexpr ObjectCommand kImageTable[] = {{"i", Reset}, {"l", Load}, ...};
//       const ObjectCommandSet kImageCommandSet{kImageTable};
//     A handler is void(TKelScript&, const TWordBuf&, TKelObjectDataCustom&);
//     it evaluates its arguments with Arg/ArgInt/ArgText, reports failures
//     with s.ReportError and hands results back with SetResultInt/SetResultStr.
//  2. Name the set in the kind's row of the registry (object_kinds.cpp) and
//     declare it below.
// A row without a handler is a command that is known but not built yet: the
// interpreter reports it as such ("未実装の命令：") instead of as a typo
// ("未定義の命令："). A brand-new kind is one row in object_kinds.cpp plus its
// set declared here.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "objects/object_data.h"
#include "script/command_code.h"
#include "script/interpreter.h"
#include "script/script_members.h"
#include "script/value.h"
#include "script/word_buf.h"

namespace kel {

using ObjectCommandHandler = void (*)(TKelScript& script, const TWordBuf& words,
                                      TKelObjectDataCustom& object);

// One row of a command family's table.
struct ObjectCommand {
  // A null handler: the command is known, not built yet.
  constexpr ObjectCommand(std::string_view name, ObjectCommandHandler run = nullptr)
      : Name(name), Code(CommandCode(name)), Run(run) {}

  std::string_view Name;  // as scripts write it, without the backslash
  int32_t Code;           // CommandCode(Name)
  ObjectCommandHandler Run;
};

struct ObjectCommandSet {
  std::span<const ObjectCommand> Commands;
  // Runs a command the table does not name and answers whether it knew it;
  // null: such commands are unknown.
  bool (*Otherwise)(TKelScript& script, int32_t code, const TWordBuf& words,
                    TKelObjectDataCustom& object) = nullptr;

  // The row of code, or null.
  const ObjectCommand* Find(int32_t code) const {
    for (const ObjectCommand& c : Commands)
      if (c.Code == code) return &c;
    return nullptr;
  }
};

// Offers a command to the set: kAccepted when it ran (or Otherwise took it),
// kNotBuilt for a known command without a handler, kRefused when unknown.
ScriptObjectManager::CommandResult RunObjectCommand(const ObjectCommandSet& set, TKelScript& script,
                                                    int32_t code, const TWordBuf& words,
                                                    TKelObjectDataCustom& object);

// The command set of a kind from the registry; null for an unused code.
const ObjectCommandSet* CommandSetOfKind(uint8_t kind);

// Arguments: word i (1 = the first argument) evaluated at the running
// subroutine level; an absent argument is evaluated like an empty word.
inline TReturnValue Arg(TKelScript& s, const TWordBuf& w, int i) { return s.Evaluate(w.Word(i)); }
inline int32_t ArgInt(TKelScript& s, const TWordBuf& w, int i) { return Arg(s, w, i).IntValue; }
inline std::string ArgText(TKelScript& s, const TWordBuf& w, int i) {
  return Arg(s, w, i).TextValue;
}
inline bool HasArg(const TWordBuf& w, int i) { return i >= 1 && i < w.Count; }

// A channel argument: word 1 goes to set when 0 <= it < limit; anything else
// reports error instead.
template <class Set>
void ChannelArg(TKelScript& s, const TWordBuf& w, int32_t limit, const std::string& error,
                Set set) {
  const int32_t c = ArgInt(s, w, 1);
  if (c >= 0 && c < limit)
    set(c);
  else
    s.ReportError(error);
}

// To yield: unless in a fast mode, no further command texts run in this tick
// nor in the next one (as \draw does).
void YieldLines(TKelScript& s);

// The command sets, one per kind (simg and sbtn have their own). Built:
extern const ObjectCommandSet kSoundCommandSet;        // snd   (sound_commands.cpp)
extern const ObjectCommandSet kDirectSoundCommandSet;  // dsnd  (sound_commands.cpp)
extern const ObjectCommandSet kReplaceCommandSet;      // rep   (replace_commands.cpp)
extern const ObjectCommandSet kPathCommandSet;         // path  (path_commands.cpp)
extern const ObjectCommandSet kFileCommandSet;         // file  (file_commands.cpp)
extern const ObjectCommandSet kTcpCommandSet;          // tcp   (service_commands.cpp)
extern const ObjectCommandSet kExtendCommandSet;       // ext   (service_commands.cpp)
extern const ObjectCommandSet kSkipLogCommandSet;      // slog  (label_log_commands.cpp)
extern const ObjectCommandSet kFileLogCommandSet;      // flog  (label_log_commands.cpp)
extern const ObjectCommandSet kMathCommandSet;         // math  (math_commands.cpp)
extern const ObjectCommandSet kMessageCommandSet;      // msg   (message_commands.cpp)
extern const ObjectCommandSet kLogCommandSet;          // log   (log_commands.cpp)
extern const ObjectCommandSet kImageCommandSet;        // img   (image_commands.cpp)
extern const ObjectCommandSet kSysImageCommandSet;     // simg  (image_commands.cpp)
extern const ObjectCommandSet kEffectCommandSet;       // eff   (scene_commands.cpp)
extern const ObjectCommandSet kCursorCommandSet;       // csr   (scene_commands.cpp)
extern const ObjectCommandSet kSysCursorCommandSet;    // scsr  (scene_commands.cpp)
extern const ObjectCommandSet kCameraCommandSet;       // cam   (scene_commands.cpp)
extern const ObjectCommandSet kSystemCommandSet;       // sys   (system_commands.cpp)
extern const ObjectCommandSet kGameDataCommandSet;     // dat   (data_commands.cpp)
extern const ObjectCommandSet kSystemDataCommandSet;   // sdat  (data_commands.cpp)
extern const ObjectCommandSet kButtonCommandSet;       // btn   (button_commands.cpp)
extern const ObjectCommandSet kSysButtonCommandSet;    // sbtn  (button_commands.cpp)
extern const ObjectCommandSet kDirectShowCommandSet;   // show  (movie_commands.cpp)
extern const ObjectCommandSet kDialogCommandSet;       // dlg   (dialog_commands.cpp)

}  // namespace kel
