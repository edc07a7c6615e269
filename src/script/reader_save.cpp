// The reader's block of a saved game: the position as a label, a line offset
// from it and a column, so a save survives edits elsewhere in the file.
#include <utility>

#include "script/reader.h"
#include "storage/record_io.h"

namespace kel {

// The stored fields, in stored order: the fixed block (kSaveBlockSize bytes),
// then the Str16 texts.
struct TKelReader::SavedBlock {
  std::string scriptName;
  std::string label;
  int32_t offset = 0;
  int32_t column = 0;
  std::array<TReplacement, kReplacementSlots> replacements;
  uint8_t replaceEnabled = 1;
  std::string textLinePrefix;
  std::string emptyLinePrefix;
  // Stored with the position, but a successful load builds the text anew in GotoLine.
  std::string lineText;
  std::array<Macro, kMacroCount> macros;
};

namespace {

// One function both writes and reads, so the two orders cannot drift apart. The order of the calls
// is the save format. The fixed block adds up to 585 bytes: four short strings of 128 (a length
// byte and 127 characters), two 4-byte numbers, 64 modes and one flag.
template <typename Io, RecordOf<TKelReader::SavedBlock> R>
void Sync(Io& io, R& b) {
  constexpr size_t kCap = TKelReader::kShortStringCapacity;
  io.ShortString(b.scriptName, kCap);
  io.ShortString(b.label, kCap);
  io.Field(b.offset);
  io.Field(b.column);
  for (auto& r : b.replacements) io.Field(r.Mode);
  io.Field(b.replaceEnabled);
  io.ShortString(b.textLinePrefix, kCap);
  io.ShortString(b.emptyLinePrefix, kCap);
  io.Str16(b.lineText);
  for (auto& r : b.replacements) {
    io.Str16(r.Search);
    io.Str16(r.Replacement);
  }
  for (auto& m : b.macros) {
    io.Str16(m.name);
    io.Str16(m.value);
  }
}

}  // namespace

void TKelReader::SaveToStream(MemoryStream& stream) const {
  SavedBlock b;
  b.scriptName = script_name_;
  // Without a current label this is empty and the offset 0; loading such a block fails at the
  // label lookup.
  b.label = CurrentLabel();
  b.offset = LabelOffset();
  b.column = column_;
  b.replacements = replacements_;
  b.replaceEnabled = replace_enabled_ ? 1 : 0;
  b.textLinePrefix = text_line_prefix_;
  b.emptyLinePrefix = empty_line_prefix_;
  b.lineText = line_text_;
  b.macros = macros_;
  RecordWriter out(stream);
  Sync(out, std::as_const(b));
}

bool TKelReader::LoadFromStream(MemoryStream& stream, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  SavedBlock b;
  RecordReader in(stream);
  Sync(in, b);
  // Nothing in the reader has changed up to here, so a short block leaves it as it was.
  if (!in.Ok()) return fail("reader block cut short");

  // Table, macros and prefixes must be back before the jump, because GotoLine transforms the line
  // with them and the saved column counts in the transformed text.
  replacements_ = std::move(b.replacements);
  used_replacements_ = 0;
  for (const auto& r : replacements_)
    if (!r.Search.empty()) ++used_replacements_;
  macros_ = std::move(b.macros);
  replace_enabled_ = b.replaceEnabled != 0;
  text_line_prefix_ = std::move(b.textLinePrefix);
  empty_line_prefix_ = std::move(b.emptyLinePrefix);
  line_text_ = std::move(b.lineText);
  script_name_ = b.scriptName;
  if (!LoadScript(b.scriptName, true)) return fail("saved script not found");
  if (!JumpToLabel(b.label, b.offset, b.column)) return fail("saved label not found");
  return true;
}

bool TKelReader::ReadSavedPosition(MemoryStream& stream, std::string& script, std::string& label,
                                   int32_t& offset) {
  SavedBlock b;
  RecordReader in(stream);
  Sync(in, b);
  // The outputs are written only after the whole block was read.
  if (!in.Ok()) return false;
  script = std::move(b.scriptName);
  label = std::move(b.label);
  offset = b.offset;
  return true;
}

}  // namespace kel
