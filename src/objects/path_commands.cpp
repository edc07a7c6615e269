// The search folder object (path): the file lookup's 16 search folders.
// Its messages have a blank after the colon; those of rep have none.
#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

void Add(TKelScript& s, const TWordBuf& w, Obj&) {
  if (!s.Files().AddSearchFolder(ArgText(s, w, 1)))
    s.ReportError(objects_text::SearchFoldersFull() + std::string(w.Word(0)));
}
void Set(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t slot = ArgInt(s, w, 1);
  if (!s.Files().SetSearchFolder(slot, ArgText(s, w, 2)))
    s.ReportError(objects_text::SearchFolderOutOfRange() + std::string(w.Word(0)));
}
void Remove(TKelScript& s, const TWordBuf& w, Obj&) {
  s.Files().RemoveSearchFolder(ArgText(s, w, 1));
}
void Reset(TKelScript& s, const TWordBuf&, Obj&) { s.Files().ResetSearchFolders(); }

constexpr ObjectCommand kPathCommands[] = {
    {"a", Add},
    {"s", Set},
    {"d", Remove},
    {"i", Reset},
};

}  // namespace

const ObjectCommandSet kPathCommandSet{kPathCommands};

}  // namespace kel
