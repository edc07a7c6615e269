// msg: the message window's commands. Text, tags, area, voice and backlog
// commands of its own; the image layer's commands it shares (placing,
// fading, motions, channels, masks and their queries) run as the img set's.
#include <cstdio>
#include <string>

#include "graphics/message_lib.h"
#include "objects/command_sets.h"
#include "objects/message_layer.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "script/text_utils.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

// Adapts a function written for a text window to the signature the command table needs. An object
// without such a window makes the command do nothing, so the functions below can take m as
// present.
template <void (*F)(TKelScript&, const TWordBuf&, TMessageLib&)>
void OnWindow(TKelScript& s, const TWordBuf& w, Obj& o) {
  if (TMessageLib* window = TextWindowOf(o)) F(s, w, *window);
}

// The hexadecimal digits of a colour, lower case, without padding.
std::string Hex(int32_t v) {
  // Eight digits and the terminator are the longest case: -1 is printed as ffffffff.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%x", static_cast<uint32_t>(v));
  return buffer;
}

void Load(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  const std::string file = ArgText(s, w, 1), second = ArgText(s, w, 2);
  // A failed load is reported with both names but does not end the command; the freeze below
  // follows either way.
  if (!m.LoadImage(file, second, true))
    s.ReportError(objects_text::MessageImageLoadFailed() + file + ":" + second);
  s.FreezeNextTick();
}

// The first argument as written: not evaluated, a braced word's inside.
void Text(TKelScript&, const TWordBuf& w, TMessageLib& m) {
  // The brace test looks at the trimmed word, but the untrimmed one is passed on, so an unbraced
  // word keeps its surrounding blanks.
  const std::string_view word = w.Word(1);
  const std::string_view trimmed = TrimBlanks(word);
  const bool braced = !trimmed.empty() && trimmed.front() == '{';
  m.Text().AddText(braced ? InnerText(word) : std::string(word));
}

// The evaluated counterpart of Text: an integer is appended in decimal and a string as it is. For
// other kinds of value the error quotes the argument as written, because there is no value to
// show.
void Output(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  const TReturnValue v = Arg(s, w, 1);
  if (v.ValueKind == kValueInteger) {
    m.Text().AddText(DecimalText(v.IntValue));
  } else if (v.ValueKind == kValueString) {
    m.Text().AddText(v.TextValue);
  } else {
    s.ReportError(objects_text::OutputBadValue() + std::string(w.Word(1)));
    m.Text().AddText("");
  }
}

void Newline(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Layout changes travel as bracketed tags through the same AddText call as the words, so they
  // keep their place among them; an argument of 2 appends [n,2].
  m.Text().AddText("[n," + DecimalText(ArgInt(s, w, 1)) + "]");
}
void Colour(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // The digits are not padded: 255 gives [c,$ff] and 16711680 gives [c,$ff0000].
  m.Text().AddText("[c,$" + Hex(ArgInt(s, w, 1)) + "]");
}
void RubyColour(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().AddText("[rc,$" + Hex(ArgInt(s, w, 1)) + "]");
}
void Ruby(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Both arguments are evaluated to text and set into the tag unchanged, the first before the
  // comma.
  m.Text().AddText("[rb," + ArgText(s, w, 1) + "," + ArgText(s, w, 2) + "]");
}
void Centre(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().AddText("[pc," + ArgText(s, w, 1) + "]");
}
void Right(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().AddText("[pr," + ArgText(s, w, 1) + "]");
}
void Wait(TKelScript& s, const TWordBuf& w, TMessageLib& m) { m.Text().WriteWait(ArgInt(s, w, 1)); }
void Clear(TKelScript&, const TWordBuf&, TMessageLib& m) { m.Text().ClearMessage(); }

void Area(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Count includes the command word, hence 3 for two arguments. Other counts take the four-value
  // form, with left and top first.
  if (w.Count == 3)  // exactly two arguments: width and height
    m.Text().SetArea(0, 0, ArgInt(s, w, 1), ArgInt(s, w, 2));
  else
    m.Text().SetArea(ArgInt(s, w, 1), ArgInt(s, w, 2), ArgInt(s, w, 3), ArgInt(s, w, 4));
}

void Vertical(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Only the low byte decides: 256 counts as off, 257 as on.
  m.Text().SetVertical((ArgInt(s, w, 1) & 0xFF) != 0);
}
void LineStart(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().SetLineStart(ArgInt(s, w, 1));
}
void Background(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Keeps the low 24 bits, so anything in the top byte is dropped.
  m.Text().SetBackgroundColour(static_cast<uint32_t>(ArgInt(s, w, 1)) & 0xFFFFFF);
}
void AutoScroll(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Tested by its low byte, as in Vertical.
  m.Text().SetAutoScroll((ArgInt(s, w, 1) & 0xFF) != 0);
}
void AutoWait(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Stricter than the two switches above: only exactly 1 turns it on, so 2 or -1 turns it off.
  m.Text().SetAutoWait(ArgInt(s, w, 1) == 1);
}

void IconSheet(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  const std::string file = ArgText(s, w, 1);
  const int32_t cw = ArgInt(s, w, 2), ch = ArgInt(s, w, 3);
  std::string error;
  // A cell size of 0 becomes 32, separately for width and height: 0 and 48 give cells of 32 by 48.
  // The report names only the file; the text in error is not passed on.
  if (!m.Text().SetIconSheet(file, cw != 0 ? cw : 32, ch != 0 ? ch : 32, &error))
    s.ReportError(objects_text::IconSheetLoadFailed() + file);
  s.FreezeNextTick();
}

void Speaker(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().SetSpeakerName(ArgText(s, w, 1));
}

void Voice(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Without a second argument the voice plays; with one, only 1 plays it. SetVoice is called in
  // both cases, so the window receives the voice name even when it is not to sound.
  const bool play = !HasArg(w, 2) || ArgInt(s, w, 2) == 1;
  m.Text().SetVoice(ArgText(s, w, 1), play);
  s.FreezeNextTick();
}

void VoiceVolume(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().SetVoiceVolume(ArgInt(s, w, 1));
}
void SilenceThreshold(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().SetSilenceThreshold(ArgInt(s, w, 1));
}
void VoiceStart(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  m.Text().SetVoiceStart(ArgInt(s, w, 1));
}
void Commit(TKelScript&, const TWordBuf&, TMessageLib& m) { m.Text().CommitToLog(); }
void GetText(TKelScript& s, const TWordBuf&, TMessageLib& m) {
  // The answer goes into the script's result as 1 or 0, not into the text.
  s.SetResultInt(m.Text().HasVisibleText() ? 1 : 0);
}

// Each named variable receives the move target: "px = 120".
void GetPosition(TKelScript& s, const TWordBuf& w, TMessageLib& m) {
  // Copied before the first Evaluate, so all three values belong to the same moment whatever the
  // assignments run.
  const int32_t target[3] = {m.Record().move_target_x, m.Record().move_target_y,
                             m.Record().move_target_z};
  for (int i = 0; i < 3; ++i) {
    const std::string_view word = TrimBlanks(w.Word(i + 1));
    // The word is used as the left side of a script assignment. A blank word skips just its own
    // coordinate: with the second one blank, x and z are still assigned.
    if (!word.empty()) s.Evaluate(std::string(word) + " = " + DecimalText(target[i]));
  }
}

// The names here and the codes in kShared do not overlap; a name added to both would have two
// handlers.
constexpr ObjectCommand kMessageTable[] = {
    {"l", OnWindow<Load>},           {"t", OnWindow<Text>},
    {"o", OnWindow<Output>},         {"n", OnWindow<Newline>},
    {"oc", OnWindow<Colour>},        {"orc", OnWindow<RubyColour>},
    {"orb", OnWindow<Ruby>},         {"opc", OnWindow<Centre>},
    {"opr", OnWindow<Right>},        {"w", OnWindow<Wait>},
    {"cc", OnWindow<Clear>},         {"ts", OnWindow<Area>},
    {"ls", OnWindow<Vertical>},      {"ns", OnWindow<LineStart>},
    {"bg", OnWindow<Background>},    {"as", OnWindow<AutoScroll>},
    {"ap", OnWindow<AutoWait>},      {"bl", OnWindow<IconSheet>},
    {"ac", OnWindow<Speaker>},       {"wf", OnWindow<Voice>},
    {"wv", OnWindow<VoiceVolume>},   {"sv", OnWindow<SilenceThreshold>},
    {"sk", OnWindow<VoiceStart>},    {"lg", OnWindow<Commit>},
    {"gt", OnWindow<GetText>},       {"gp", OnWindow<GetPosition>},
};

// The image layer's commands that message windows share, run by the img set.
constexpr int32_t kShared[] = {"i"_cmd,  "e"_cmd,  "d"_cmd,  "p"_cmd,  "a"_cmd,  "mm"_cmd,
                               "alg"_cmd, "m"_cmd, "ev"_cmd, "sc"_cmd, "dc"_cmd, "ss"_cmd,
                               "ds"_cmd, "in"_cmd, "out"_cmd, "ge"_cmd, "gf"_cmd, "gm"_cmd};

// Passes on only the listed codes, so an image command missing from kShared is refused here even
// if the img set knows it. Loading is left out because Load above handles it. Results other than
// kAccepted come back as false, the same answer as for an unlisted code.
bool Shared(TKelScript& s, int32_t code, const TWordBuf& w, Obj& o) {
  for (int32_t c : kShared)
    if (c == code)
      return RunObjectCommand(kImageCommandSet, s, code, w, o) ==
             ScriptObjectManager::CommandResult::kAccepted;
  return false;
}

}  // namespace

const ObjectCommandSet kMessageCommandSet{kMessageTable, Shared};

}  // namespace kel
