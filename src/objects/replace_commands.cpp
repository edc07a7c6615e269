// The replacement object (rep): the script reader's replacement table and
// line prefixes. Texts are the inner text of the argument words, not
// evaluated; slots, modes and flags are evaluated.
#include "objects/command_sets.h"
#include "objects/objects_messages.h"
#include "script/error_log.h"
#include "script/reader.h"
#include "text/cp932.h"

namespace kel {

namespace {

using Obj = TKelObjectDataCustom;

std::string Inner(const TWordBuf& w, int i) { return InnerText(w.Word(i)); }
// A mode is one byte of the reader's table.
uint8_t ModeArg(TKelScript& s, const TWordBuf& w, int i) {
  return static_cast<uint8_t>(ArgInt(s, w, i));
}

void Add(TKelScript& s, const TWordBuf& w, Obj&) {
  if (!s.Reader().AddReplacement(Inner(w, 1), Inner(w, 2), ModeArg(s, w, 3)))
    s.ReportError(objects_text::ReplacementsFull() + std::string(w.Word(0)));
}
void Set(TKelScript& s, const TWordBuf& w, Obj&) {
  const int32_t slot = ArgInt(s, w, 1);
  const uint8_t mode = ModeArg(s, w, 4);
  if (!s.Reader().SetReplacement(slot, Inner(w, 2), mode, Inner(w, 3)))
    s.ReportError(objects_text::ReplacementOutOfRange() + std::string(w.Word(0)));
}
void Remove(TKelScript& s, const TWordBuf& w, Obj&) { s.Reader().RemoveReplacement(Inner(w, 1)); }
void Clear(TKelScript& s, const TWordBuf&, Obj&) { s.Reader().ClearReplacements(); }
// A flag of 0 turns the replacements on, anything else off.
void Lock(TKelScript& s, const TWordBuf& w, Obj&) {
  s.Reader().SetReplaceEnabled(ArgInt(s, w, 1) == 0);
}
void TextPrefix(TKelScript& s, const TWordBuf& w, Obj&) {
  s.Reader().SetTextLinePrefix(Inner(w, 1));
}
void EmptyPrefix(TKelScript& s, const TWordBuf& w, Obj&) {
  s.Reader().SetEmptyLinePrefix(Inner(w, 1));
}

constexpr ObjectCommand kReplaceCommands[] = {
    {"a", Add},   {"s", Set},         {"d", Remove},       {"i", Clear},
    {"lk", Lock}, {"et", TextPrefix}, {"nt", EmptyPrefix},
};

}  // namespace

const ObjectCommandSet kReplaceCommandSet{kReplaceCommands};

}  // namespace kel
