// The read-position log object (slog, also the predeclared llog) and the
// file-view log object (flog), on the interpreter's two label logs. The logs
// fold the case of their keys themselves.
#include "objects/command_sets.h"
#include "script/label_log.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

uint8_t LockArg(TKelScript& s, const TWordBuf& w) { return ArgInt(s, w, 1) == 1 ? 1 : 0; }

void ReadGet(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SetResultInt(s.ReadLog.GetCount(ArgText(s, w, 1)));
}
void ReadSet(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string key = ArgText(s, w, 1);
  s.ReadLog.SetCount(key, ArgInt(s, w, 2), true);
}
void ReadClear(TKelScript& s, const TWordBuf&, Obj&) { s.ReadLog.ClearCounts(); }
void ReadLock(TKelScript& s, const TWordBuf& w, Obj&) { s.ReadLogOff = LockArg(s, w); }
void ReadUnlock(TKelScript& s, const TWordBuf&, Obj&) { s.ReadLogOff = 0; }

void ViewWatch(TKelScript& s, const TWordBuf& w, Obj&) {
  AddViewFilter(s.ViewFilters, ArgText(s, w, 1));
}
void ViewUnwatch(TKelScript& s, const TWordBuf& w, Obj&) {
  RemoveViewFilter(s.ViewFilters, ArgText(s, w, 1));
}
void ViewGet(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SetResultInt(s.ViewLog.GetCount(ArgText(s, w, 1)));
}
void ViewSet(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  s.ViewLog.SetCount(name, ArgInt(s, w, 2), true);
}
void ViewClear(TKelScript& s, const TWordBuf&, Obj&) { s.ViewLog.ClearCounts(); }
void ViewLock(TKelScript& s, const TWordBuf& w, Obj&) { s.ViewLogOff = LockArg(s, w); }
void ViewInit(TKelScript& s, const TWordBuf&, Obj&) {
  s.ViewLogOff = 0;
  for (auto& f : s.ViewFilters) f.clear();
}

constexpr ObjectCommand kSkipLogCommands[] = {
    {"g"_cmd, ReadGet},   {"s"_cmd, ReadSet},    {"cc"_cmd, ReadClear},
    {"lk"_cmd, ReadLock}, {"i"_cmd, ReadUnlock},
};

constexpr ObjectCommand kFileLogCommands[] = {
    {"a"_cmd, ViewWatch},  {"d"_cmd, ViewUnwatch}, {"g"_cmd, ViewGet},  {"s"_cmd, ViewSet},
    {"cc"_cmd, ViewClear}, {"lk"_cmd, ViewLock},   {"i"_cmd, ViewInit},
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
