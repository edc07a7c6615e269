// The file object (file): a read-only text file of key=value lines.
#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "script/value_text.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// The registry gives this set to file objects only.
TFileIOLib& FileOf(Obj& o) { return *static_cast<TKelObjectDataFile&>(o).File; }

// After a failed load the lines and name read before stay in place and keep answering the other
// commands.
void Load(TKelScript& s, const TWordBuf& w, Obj& o) {
  const std::string name = ArgText(s, w, 1);
  if (!FileOf(o).Load(s.Files(), name)) s.ReportError(objects_text::FileLoadFailed() + name);
}
void Init(TKelScript&, const TWordBuf&, Obj& o) { FileOf(o).Clear(); }
void LineCount(TKelScript& s, const TWordBuf&, Obj& o) {
  s.SetResultInt(static_cast<int32_t>(FileOf(o).Lines().size()));
}
// The found flag is dropped: value starts empty and stays so for a missing key, so a line "key="
// and no such line give the same results.
void GetValue(TKelScript& s, const TWordBuf& w, Obj& o) {
  std::string value;
  FileOf(o).Value(ArgText(s, w, 1), value);
  s.SetResultStr(value);
  s.SetResultInt(IntOfText(value, 0));
}
void GetLine(TKelScript& s, const TWordBuf& w, Obj& o) {
  const int32_t i = ArgInt(s, w, 1);
  const auto& lines = FileOf(o).Lines();
  // A named string because line only refers to it; it stands in for an index outside the file.
  // With three lines, 0 to 2 are read, while 3 or -1 gives the empty text.
  const std::string none;
  const std::string& line =
      (i >= 0 && static_cast<size_t>(i) < lines.size()) ? lines[static_cast<size_t>(i)] : none;
  s.SetResultStr(line);
  s.SetResultInt(IntOfText(line, 0));
}

constexpr ObjectCommand kFileCommands[] = {
    {"l", Load},     {"i", Init},     {"c", LineCount},
    {"g", GetValue}, {"gl", GetLine},
};

}  // namespace

const ObjectCommandSet kFileCommandSet{kFileCommands};

}  // namespace kel
