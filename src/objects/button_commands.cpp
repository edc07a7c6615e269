// btn and sbtn: buttons are message windows, so both sets run most of the
// message object's commands (not its typing, voice and backlog ones), and
// add the result values, the check (btn) and the lock. A system button's
// value text is the action word it carries out when clicked.
#include <string>

#include "graphics/button_lib.h"
#include "objects/command_sets.h"
#include "objects/message_layer.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

template <void (*F)(TKelScript&, const TWordBuf&, TButtonLib&)>
void OnButton(TKelScript& s, const TWordBuf& w, Obj& o) {
  if (TButtonLib* button = ButtonOf(o)) F(s, w, *button);
}

void Load(TKelScript& s, const TWordBuf& w, TButtonLib& b) {
  const std::string file = ArgText(s, w, 1), second = ArgText(s, w, 2);
  if (!b.LoadImage(file, second, true))
    s.ReportError(objects_text::ButtonImageLoadFailed() + file + ":" + second);
  s.FreezeNextTick();
}

void ValueNumber(TKelScript& s, const TWordBuf& w, TButtonLib& b) {
  b.SetValueNumber(ArgInt(s, w, 1));
}
void ValueText(TKelScript& s, const TWordBuf& w, TButtonLib& b) { b.SetValue(ArgText(s, w, 1)); }

// Without an argument (the line holds only the command word): 1.
bool FlagArg(TKelScript& s, const TWordBuf& w) { return w.Count <= 1 || ArgInt(s, w, 1) != 0; }

void Check(TKelScript& s, const TWordBuf& w, TButtonLib& b) { b.SetChecked(FlagArg(s, w)); }
void Lock(TKelScript& s, const TWordBuf& w, TButtonLib& b) { b.SetLocked(FlagArg(s, w)); }

// The message object's commands that buttons share.
constexpr int32_t kSharedWithMessages[] = {
    "i"_cmd,  "e"_cmd,  "d"_cmd,  "p"_cmd,   "a"_cmd,   "mm"_cmd,  "alg"_cmd, "m"_cmd,
    "sc"_cmd, "dc"_cmd, "ss"_cmd, "ds"_cmd,  "in"_cmd,  "out"_cmd, "ge"_cmd,  "gf"_cmd,
    "gm"_cmd, "t"_cmd,  "o"_cmd,  "n"_cmd,   "oc"_cmd,  "orc"_cmd, "orb"_cmd, "opc"_cmd,
    "opr"_cmd, "cc"_cmd, "ts"_cmd, "ls"_cmd, "ns"_cmd,  "bg"_cmd,  "gp"_cmd};

bool RunShared(TKelScript& s, int32_t code, const TWordBuf& w, Obj& o) {
  for (int32_t c : kSharedWithMessages)
    if (c == code)
      return RunObjectCommand(kMessageCommandSet, s, code, w, o) ==
             ScriptObjectManager::CommandResult::kAccepted;
  return false;
}

// Plain buttons also take the motion event.
bool ButtonShared(TKelScript& s, int32_t code, const TWordBuf& w, Obj& o) {
  if (code == "ev"_cmd)
    return RunObjectCommand(kMessageCommandSet, s, code, w, o) ==
           ScriptObjectManager::CommandResult::kAccepted;
  return RunShared(s, code, w, o);
}

constexpr ObjectCommand kButtonTable[] = {
    {"l", OnButton<Load>},  {"ui", OnButton<ValueNumber>}, {"us", OnButton<ValueText>},
    {"ck", OnButton<Check>}, {"lk", OnButton<Lock>}};
constexpr ObjectCommand kSysButtonTable[] = {
    {"l", OnButton<Load>}, {"ui", OnButton<ValueNumber>}, {"us", OnButton<ValueText>},
    {"lc", OnButton<Lock>}};

}  // namespace

const ObjectCommandSet kButtonCommandSet{kButtonTable, ButtonShared};
const ObjectCommandSet kSysButtonCommandSet{kSysButtonTable, RunShared};

}  // namespace kel
