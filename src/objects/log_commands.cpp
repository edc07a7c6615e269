// log: the backlog's record store from scripts. "i" empties it; "t" adds a
// message as the windows do when they commit one.
#include "objects/command_sets.h"
#include "script/log_data.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

void Clear(TKelScript& s, const TWordBuf&, Obj&) { s.Backlog().ClearLog(); }

// voice file, volume, speaker, text: the text as written, not evaluated.
void Add(TKelScript& s, const TWordBuf& w, Obj&) {
  const std::string voice = ArgText(s, w, 1);
  const int32_t volume = ArgInt(s, w, 2);
  const std::string speaker = ArgText(s, w, 3);
  s.Backlog().AddLogEntry(w.Word(4), speaker, volume, 0, 0, voice);
}

constexpr ObjectCommand kLogTable[] = {{"i", Clear}, {"t", Add}};

}  // namespace

const ObjectCommandSet kLogCommandSet{kLogTable};

}  // namespace kel
