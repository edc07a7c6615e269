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
    {"g", Get<&TKelScript::ReadLog>},
    {"s", Set<&TKelScript::ReadLog>},
    {"cc", Clear<&TKelScript::ReadLog>},
    {"lk", Lock<&TKelScript::ReadLogOff>},
    {"i", ReadUnlock},
};

constexpr ObjectCommand kFileLogCommands[] = {
    {"a", ViewWatch},
    {"d", ViewUnwatch},
    {"g", Get<&TKelScript::ViewLog>},
    {"s", Set<&TKelScript::ViewLog>},
    {"cc", Clear<&TKelScript::ViewLog>},
    {"lk", Lock<&TKelScript::ViewLogOff>},
    {"i", ViewInit},
};

}  // namespace

const ObjectCommandSet kSkipLogCommandSet{kSkipLogCommands};

const ObjectCommandSet kFileLogCommandSet{kFileLogCommands};

}  // namespace kel
