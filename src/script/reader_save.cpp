// The reader's block of a saved game: the position as a label, a line offset
// from it and a column, so a save survives edits elsewhere in the file.
#include "script/reader.h"
#include "script/short_string.h"
#include "storage/str16.h"

namespace kel {

void TKelReader::SaveToStream(MemoryStream& stream) const {
  // The fixed block (kSaveBlockSize bytes), then the Str16 texts.
  WriteShortString(stream, script_name_, kShortStringCapacity);
  WriteShortString(stream, CurrentLabel(), kShortStringCapacity);
  stream.WriteLE<int32_t>(LabelOffset());
  stream.WriteLE<int32_t>(column_);
  for (const auto& r : replacements_) stream.WriteLE<uint8_t>(r.Mode);
  stream.WriteLE<uint8_t>(replace_enabled_ ? 1 : 0);
  WriteShortString(stream, text_line_prefix_, kShortStringCapacity);
  WriteShortString(stream, empty_line_prefix_, kShortStringCapacity);
  WriteStr16(stream, line_text_);
  for (const auto& r : replacements_) {
    WriteStr16(stream, r.Search);
    WriteStr16(stream, r.Replacement);
  }
  for (const auto& m : macros_) {
    WriteStr16(stream, m.name);
    WriteStr16(stream, m.value);
  }
}

bool TKelReader::LoadFromStream(MemoryStream& stream, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  std::string name, label, textPrefix, emptyPrefix, lineText;
  int32_t offset = 0, column = 0;
  std::array<uint8_t, kReplacementSlots> modes{};
  uint8_t enabled = 1;
  if (!ReadShortString(stream, kShortStringCapacity, name) ||
      !ReadShortString(stream, kShortStringCapacity, label) || !stream.ReadLE(offset) ||
      !stream.ReadLE(column) || !stream.ReadExact(modes.data(), modes.size()) ||
      !stream.ReadLE(enabled) || !ReadShortString(stream, kShortStringCapacity, textPrefix) ||
      !ReadShortString(stream, kShortStringCapacity, emptyPrefix) ||
      !TryReadStr16(stream, lineText))
    return fail("reader block cut short");
  std::array<TReplacement, kReplacementSlots> table;
  for (size_t i = 0; i < table.size(); ++i) {
    if (!TryReadStr16(stream, table[i].Search) || !TryReadStr16(stream, table[i].Replacement))
      return fail("replacement table cut short");
    table[i].Mode = modes[i];
  }
  std::array<Macro, kMacroCount> macros;
  for (auto& m : macros)
    if (!TryReadStr16(stream, m.name) || !TryReadStr16(stream, m.value))
      return fail("macro table cut short");

  replacements_ = std::move(table);
  used_replacements_ = 0;
  for (const auto& r : replacements_)
    if (!r.Search.empty()) ++used_replacements_;
  macros_ = std::move(macros);
  replace_enabled_ = enabled != 0;
  text_line_prefix_ = std::move(textPrefix);
  empty_line_prefix_ = std::move(emptyPrefix);
  line_text_ = std::move(lineText);
  script_name_ = name;
  if (!LoadScript(name, true)) return fail("saved script not found");
  if (!JumpToLabel(label, offset, column)) return fail("saved label not found");
  return true;
}

}  // namespace kel
