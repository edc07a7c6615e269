// The read-position log object (slog, also the predeclared llog) and the
// file-view log object (flog), on the interpreter's two label logs. The logs
// fold the case of their keys themselves.
#include "objects/command_sets.h"
#include "script/label_log.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// The operations both logs have, on the log and lock flag of each.
template <TLabelLog TKelScript::*Log>
void Get(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SetResultInt((s.*Log).GetCount(ArgText(s, w, 1)));
}
template <TLabelLog TKelScript::*Log>
void Set(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string key = ArgText(s, w, 1);
  (s.*Log).SetCount(key, ArgInt(s, w, 2), true);
}
template <TLabelLog TKelScript::*Log>
void Clear(TKelScript& s, const TWordBuf&, Obj&) {
  (s.*Log).ClearCounts();
}
template <uint8_t TKelScript::*Off>
void Lock(TKelScript& s, const TWordBuf& w, Obj&) {
  s.*Off = ArgInt(s, w, 1) == 1 ? 1 : 0;
}

void ReadUnlock(TKelScript& s, const TWordBuf&, Obj&) { s.ReadLogOff = 0; }

void ViewWatch(TKelScript& s, const TWordBuf& w, Obj&) {
  AddViewFilter(s.ViewFilters, ArgText(s, w, 1));
}
void ViewUnwatch(TKelScript& s, const TWordBuf& w, Obj&) {
  RemoveViewFilter(s.ViewFilters, ArgText(s, w, 1));
}
void ViewInit(TKelScript& s, const TWordBuf&, Obj&) {
  s.ViewLogOff = 0;
  for (auto& f : s.ViewFilters) f.clear();
}

constexpr ObjectCommand kSkipLogCommands[] = {
    {"g"_cmd, Get<&TKelScript::ReadLog>},
    {"s"_cmd, Set<&TKelScript::ReadLog>},
    {"cc"_cmd, Clear<&TKelScript::ReadLog>},
    {"lk"_cmd, Lock<&TKelScript::ReadLogOff>},
    {"i"_cmd, ReadUnlock},
};

constexpr ObjectCommand kFileLogCommands[] = {
    {"a"_cmd, ViewWatch},
    {"d"_cmd, ViewUnwatch},
    {"g"_cmd, Get<&TKelScript::ViewLog>},
    {"s"_cmd, Set<&TKelScript::ViewLog>},
    {"cc"_cmd, Clear<&TKelScript::ViewLog>},
    {"lk"_cmd, Lock<&TKelScript::ViewLogOff>},
    {"i"_cmd, ViewInit},
};

}  // namespace

bool SkipLogCommands(TKelScript& script, int32_t code, const TWordBuf& words,
                     TKelObjectDataCustom& object) {
  return RunObjectCommand(kSkipLogCommands, script, code, words, object);
}

bool FileLogCommands(TKelScript& script, int32_t code, const TWordBuf& words,
                     TKelObjectDataCustom& object) {
  return RunObjectCommand(kFileLogCommands, script, code, words, object);
}

}  // namespace kel
