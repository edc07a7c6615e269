// The reader holds the one script the interpreter runs: the lines of a file
// and its includes (comments removed), the label index, the read position,
// and the line transformations (line filter, replacement table, macros, text
// and empty-line prefixes) applied each time a line becomes current.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/memory_stream.h"

namespace kel {

struct ScriptContext;

struct TLabelEntry {
  std::string Name;      // lower-cased trimmed label text, "@@" included
  int32_t LineIndex = 0;  // index in Lines
  std::string FileName;  // the file the label line came from
  int32_t LineInFile = 0;  // 0-based line number within that file
  bool Raw = false;      // "@@!name": lines are not transformed nor reported
};

struct TReplacement {
  std::string Search;
  std::string Replacement;
  uint8_t Mode = 0;  // 0 text, 1 match-prefix, 2 and 4 substitute, 3 split
};

class TKelReader {
 public:
  static constexpr int kReplacementSlots = 64;
  static constexpr int kMacroCount = 16;
  static constexpr size_t kShortStringCapacity = 127;
  static constexpr size_t kSaveBlockSize = 585;
  // Includes nest at most this deep; deeper ones and cycles are refused.
  static constexpr int kMaxIncludeDepth = 16;
  // What one loaded script holds at most, its includes with it, counted as
  // text::SplitLinesCost counts (a line costs more than its bytes). A script
  // that would hold more is refused as too large, before its lines are made.
  static constexpr uint64_t kMaxScriptBytes = uint64_t{64} << 20;

  // Files (the script and its includes) come through the context's lookup.
  explicit TKelReader(ScriptContext& context);

  // Called with (label file + label name, lines since the label) when a line
  // of a non-raw label becomes current.
  std::function<void(const std::string& key, int32_t offset)> OnLineEntered;

  // Loads name (and its includes) as the whole script. Without force, a name
  // equal to the loaded ScriptName (ignoring case) answers true at once. A
  // failed load (a file missing or unreadable, the script too large) leaves
  // no lines, keeps ScriptName and answers false. The
  // position is left for the caller's jump.
  bool LoadScript(std::string_view name, bool force);
  // Loads bytes as the script named name (its includes come through the
  // file lookup), as LoadScript does with the file's bytes.
  void LoadScriptBytes(std::string_view name, std::string_view bytes);

  // The next command text (possibly empty); empty texts at the end.
  std::string ReadCommand();
  bool NextLine();
  bool GotoLine(int32_t line, int32_t column);
  int FindLabel(std::string_view name) const;
  bool JumpToLabel(std::string_view name, int32_t offset, int32_t column);
  // "self" keeps the current script; any other file is (re)loaded first.
  // Execution continues on the line after the label line.
  bool JumpToFileLabel(std::string_view file, std::string_view name);

  std::string CurrentLabel() const;
  const TLabelEntry* CurrentLabelEntry() const;
  int32_t LabelOffset() const;
  int32_t Column() const { return column_; }
  const std::string& ScriptName() const { return script_name_; }
  std::string FileOfLabel(std::string_view name) const;
  // "file label(N行,C桁)" or "EOF" without a current label.
  std::string PositionText() const;

  // Back to the state after creation (no script, cleared replacement table).
  void Reset();

  // ---- Replacement table, macros, prefixes ----
  bool AddReplacement(std::string_view search, std::string_view replacement, uint8_t mode);
  bool RemoveReplacement(std::string_view search);
  bool SetReplacement(int slot, std::string_view search, uint8_t mode,
                      std::string_view replacement);
  void ClearReplacements();
  void SetReplaceEnabled(bool on) { replace_enabled_ = on; }
  bool ReplaceEnabled() const { return replace_enabled_; }
  const TReplacement& Replacement(int slot) const {
    return replacements_[static_cast<size_t>(slot)];
  }
  void SetTextLinePrefix(std::string_view prefix);
  void SetEmptyLinePrefix(std::string_view prefix);
  const std::string& TextLinePrefix() const { return text_line_prefix_; }
  const std::string& EmptyLinePrefix() const { return empty_line_prefix_; }
  bool SetMacro(int index, std::string_view value);
  const std::string& MacroName(int index) const { return macros_[static_cast<size_t>(index)].name; }
  const std::string& MacroValue(int index) const {
    return macros_[static_cast<size_t>(index)].value;
  }

  // ---- State ----
  bool HasLines() const { return has_list_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<TLabelEntry>& Labels() const { return labels_; }
  int32_t CurrentLabelIndex() const { return current_label_; }
  int32_t LinesSinceLabel() const { return lines_since_label_; }
  int32_t CurrentLine() const { return current_line_; }
  const std::string& LineText() const { return line_text_; }

  // ---- Saved games ----
  void SaveToStream(MemoryStream& stream) const;
  // Reads the block, reloads the script and jumps to the saved label. False
  // with a short reason when the block cannot be read or the position cannot
  // be restored.
  bool LoadFromStream(MemoryStream& stream, std::string* error = nullptr);
  // Reads a saved block without applying it (tools that show a save): the
  // script, label and line offset it names. False when it is cut short.
  static bool ReadSavedPosition(MemoryStream& stream, std::string& script, std::string& label,
                                int32_t& offset);
  // The stored fields of the saved form (reader_save.cpp).
  struct SavedBlock;

 private:
  struct Macro {
    std::string name;
    std::string value;
  };

  bool AppendFile(std::string_view name, std::vector<std::string>& chain);
  void BeginLoad();
  void EndFailedLoad();
  void AddLines(std::string_view bytes, std::string_view fileName,
                std::vector<std::string>& chain);
  void SortReplacements();
  std::string TransformLine(std::string text) const;
  // False (reported, line unchanged or emptied) when the line would grow
  // past kMaxTextBytes.
  bool ApplyReplacements(std::string& line) const;
  // Reports a line that would have grown to bytes; false.
  bool LineTooLong(uint64_t bytes) const;

  ScriptContext& context_;
  bool has_list_ = false;
  bool loaded_ = false;  // lines_ hold script_name_ (the last load succeeded)
  std::vector<std::string> lines_;
  std::vector<TLabelEntry> labels_;
  uint64_t held_ = 0;       // counted towards kMaxScriptBytes by this load
  bool too_large_ = false;  // this load passed kMaxScriptBytes (said once)
  int32_t current_label_ = -1;
  int32_t lines_since_label_ = 0;
  int32_t current_line_ = -1;
  int32_t column_ = 0;
  std::array<TReplacement, kReplacementSlots> replacements_;
  int used_replacements_ = 0;
  std::array<Macro, kMacroCount> macros_;
  std::string script_name_;
  bool replace_enabled_ = true;
  std::string text_line_prefix_;
  std::string empty_line_prefix_;
  std::string line_text_;
};

}  // namespace kel
