// The game data object (dat: save slots) and the system data object (sdat:
// the system variables' file). Names are files of the save folder; a name
// that could reach outside it is refused with the command's own failure.
#include "objects/command_sets.h"
#include "objects/objects_messages.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// ---- dat ----

void SaveGame(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  if (!s.SaveGame(name, true)) s.ReportError(objects_text::GameSaveFailed() + name);
}
void LoadGame(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  if (!s.LoadGame(name)) s.ReportError(objects_text::GameLoadFailed() + name);
}
void GameExists(TKelScript& s, const TWordBuf& w, Obj&) {
  s.SetResultInt(s.Context().storage.saves.Exists(ArgText(s, w, 1)) ? 1 : 0);
}
void DeleteGame(TKelScript& s, const TWordBuf& w, Obj&) {
  s.Context().storage.saves.Remove(ArgText(s, w, 1));
}

constexpr ObjectCommand kGameDataCommands[] = {
    {"s", SaveGame}, {"l", LoadGame}, {"g", GameExists}, {"d", DeleteGame}};

// ---- sdat ----

void SaveSystem(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  if (!s.SaveSystemData(name)) s.ReportError(objects_text::SystemDataSaveFailed() + name);
}
// A damaged file leaves the system variables as they were.
void LoadSystem(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string name = ArgText(s, w, 1);
  if (!s.LoadSystemData(name)) s.ReportError(objects_text::SystemDataLoadFailed() + name);
}
void ClearSystem(TKelScript& s, const TWordBuf&, Obj&) { s.Calc().SystemVars.Clear(); }

constexpr ObjectCommand kSystemDataCommands[] = {
    {"s", SaveSystem}, {"l", LoadSystem}, {"i", ClearSystem}};

}  // namespace

const ObjectCommandSet kGameDataCommandSet{kGameDataCommands};
const ObjectCommandSet kSystemDataCommandSet{kSystemDataCommands};

}  // namespace kel
