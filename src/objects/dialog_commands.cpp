// The dialog object (dlg), on the interpreter's text input dialog.
#include "objects/command_sets.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// Touches only the interpreter's single dialog, so the settings are shared by every dlg command
// and not held per object.
void Reset(TKelScript& s, const TWordBuf&, Obj&) { s.TextDialog.Reset(); }
void Title(TKelScript& s, const TWordBuf& w, Obj&) { s.TextDialog.Title = ArgText(s, w, 1); }
void Prompt(TKelScript& s, const TWordBuf& w, Obj&) { s.TextDialog.Prompt = ArgText(s, w, 1); }
void Text(TKelScript& s, const TWordBuf& w, Obj&) { s.TextDialog.Text = ArgText(s, w, 1); }
// Every negative limit means none.
void Limit(TKelScript& s, const TWordBuf& w, Obj&) { s.TextDialog.SetLimit(ArgInt(s, w, 1)); }

// The dialog passed in also carries the answer out, as Text is read after the run. A cancelled run
// gives 0 and an empty string, so only ResultInt tells it from an empty text that was confirmed.
void Run(TKelScript& s, const TWordBuf&, Obj&) {
  const bool confirmed = s.TextInput().Run(s.TextDialog);
  s.SetResultInt(confirmed ? 1 : 0);
  s.SetResultStr(confirmed ? s.TextDialog.Text : std::string());
  YieldLines(s);
}

// The letters do not follow the function names: "c" sets the prompt and "p" the text.
constexpr ObjectCommand kDialogCommands[] = {
    {"i", Reset}, {"t", Title}, {"c", Prompt}, {"p", Text}, {"l", Limit}, {"e", Run},
};

}  // namespace

const ObjectCommandSet kDialogCommandSet{kDialogCommands};

}  // namespace kel
