/*
 * Turns a script file and the files it includes into one flat list of lines without comments, plus
 * a label index, then hands the lines out command by command. A load runs from LoadScript or
 * LoadScriptBytes into AddLines, which calls AppendFile for an include line, which in turn calls
 * AddLines. A load does not move the read position, so a jump must follow before ReadCommand.
 * GotoLine makes a line current by transforming a copy of it into line_text_; ReadCommand cuts
 * commands from that copy and calls NextLine when it is used up.
 */
#include "script/reader.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "script/error_log.h"
#include "script/line_filter.h"
#include "script/regex_service.h"
#include "script/script_context.h"
#include "script/script_messages.h"
#include "script/text_utils.h"
#include "script/value.h"
#include "storage/game_files.h"
#include "storage/record_io.h"
#include "storage/storage_messages.h"
#include "text/cp932.h"
#include "text/split.h"

namespace kel {

using text::CharLength;

namespace {

// Cuts the line at the first "//" outside a double-byte character. Quotes do
// not protect it.
void RemoveLineComment(std::string& s) {
  if (s.find("//") == std::string::npos) return;
  for (size_t i = 0; i + 1 < s.size(); i += CharLength(s, i)) {
    if (s[i] == '/' && s[i + 1] == '/') {
      s.resize(i);
      return;
    }
  }
}

// Drops "/* ... */" parts; open carries an unclosed comment to the next line.
// A "*/" outside a comment is removed as well.
void RemoveBlockComments(std::string& s, bool& open) {
  if (!open && s.find('*') == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t len = CharLength(s, i);
    if (len == 1 && i + 1 < s.size()) {
      if (s[i] == '*' && s[i + 1] == '/') {
        open = false;
        i += 2;
        continue;
      }
      if (!open && s[i] == '/' && s[i + 1] == '*') {
        open = true;
        i += 2;
        continue;
      }
    }
    if (!open) out.append(s, i, len);
    i += len;
  }
  s = std::move(out);
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string IncludeKey(std::string_view name) {
  return text::LowerAscii(NormalizeGamePath(name));
}

}  // namespace

TKelReader::TKelReader(ScriptContext& context) : context_(context) {
  for (int i = 0; i < kMacroCount; ++i)
    macros_[static_cast<size_t>(i)].name = "%%%" + std::to_string(i);
}

void TKelReader::Reset() {
  has_list_ = false;
  loaded_ = false;
  lines_.clear();
  labels_.clear();
  current_label_ = -1;
  lines_since_label_ = 0;
  current_line_ = -1;
  column_ = 0;
  line_text_.clear();
  script_name_.clear();
  ClearReplacements();
  // Only the values go. TransformLine searches for the names, and nothing here would set them
  // again.
  for (auto& m : macros_) m.value.clear();
}

// ---- Loading ----

bool TKelReader::LoadScript(std::string_view name, bool force) {
  if (!force && loaded_ && text::EqualsNoCase(name, script_name_)) return true;
  has_list_ = true;
  // Cleared before the load: after a failure script_name_ still holds the old name, and a call
  // without force must not take that for a loaded script.
  loaded_ = false;
  BeginLoad();
  std::vector<std::string> chain;
  if (!AppendFile(name, chain)) {
    EndFailedLoad();
    return false;
  }
  script_name_ = std::string(ShortStringText(name, kShortStringCapacity));
  loaded_ = true;
  return true;
}

void TKelReader::LoadScriptBytes(std::string_view name, std::string_view bytes) {
  has_list_ = true;
  BeginLoad();
  // The chain starts with the script's own key, as AppendFile would have put it there, so a script
  // that includes itself is refused.
  std::vector<std::string> chain{IncludeKey(name)};
  AddLines(bytes, name, chain);
  if (too_large_) {
    EndFailedLoad();
    loaded_ = false;
    return;
  }
  script_name_ = std::string(ShortStringText(name, kShortStringCapacity));
  loaded_ = true;
}

bool TKelReader::AppendFile(std::string_view name, std::vector<std::string>& chain) {
  std::string key = IncludeKey(name);
  // The chain holds the files being read right now, not the finished ones: a file may be included
  // twice in a row, but not from within itself.
  if (std::find(chain.begin(), chain.end(), key) != chain.end()) {
    context_.log.Report(script_text::IncludeCycle() + std::string(name));
    return false;
  }
  // The main script counts too: a first-level include sees size 1, one at level 16 sees 16 and
  // passes, one at level 17 is refused.
  if (static_cast<int>(chain.size()) > kMaxIncludeDepth) {
    context_.log.Report(script_text::IncludeTooDeep() + std::string(name));
    return false;
  }
  auto file = context_.files.Open(name, kMaxTextFileBytes);
  if (!file) {
    // A script that is there but cannot be read (a damaged pack member, a
    // file too large) is an error of the command that reached it.
    if (file.failed()) context_.log.Report(file.error);
    return false;
  }
  chain.push_back(std::move(key));
  AddLines(file->View(), name, chain);
  chain.pop_back();
  return !too_large_;
}

void TKelReader::BeginLoad() {
  lines_.clear();
  labels_.clear();
  current_label_ = -1;
  held_ = 0;
  too_large_ = false;
}

void TKelReader::EndFailedLoad() {
  // The memory goes too: a refused script may have held a lot.
  lines_ = {};
  labels_ = {};
  current_label_ = -1;
}

void TKelReader::AddLines(std::string_view bytes, std::string_view fileName,
                          std::vector<std::string>& chain) {
  if (too_large_) return;
  size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  // Counted before the bytes are split: a file of empty lines, or one
  // include named again and again, is refused before it costs anything.
  held_ += text::SplitLinesCost(bytes);
  if (held_ > kMaxScriptBytes) {
    // Stays set until the next BeginLoad, so the files further up the chain stop as well and the
    // whole load fails.
    too_large_ = true;
    context_.log.Report(storage_text::FileTooLarge() + std::string(fileName));
    return;
  }
  // Kept per file, so a comment left open at the end of an include does not swallow lines of the
  // file that named it.
  bool blockOpen = false;
  int32_t lineInFile = 0;
  for (std::string& line : text::SplitLines(bytes)) {
    RemoveLineComment(line);
    RemoveBlockComments(line, blockOpen);
    std::string_view trimmed = TrimBlanks(line);
    // Tested before "@@", which would match as well. The include line is not stored; the included
    // lines take its place.
    if (trimmed.size() > 2 && StartsWith(trimmed, "@@@")) {
      AppendFile(trimmed.substr(3), chain);  // a failed include is skipped
      if (too_large_) return;                 // but a script too large ends here
      ++lineInFile;
      continue;
    }
    if (trimmed.size() > 2 && StartsWith(trimmed, "@@")) {
      TLabelEntry e;
      e.Name = text::LowerAscii(trimmed);
      e.LineIndex = static_cast<int32_t>(lines_.size());
      e.FileName = std::string(fileName);
      e.LineInFile = lineInFile;
      e.Raw = trimmed[2] == '!';
      labels_.push_back(std::move(e));
    }
    lines_.push_back(std::move(line));
    ++lineInFile;
  }
}

// ---- Position ----

bool TKelReader::NextLine() {
  // Counted before GotoLine, which passes the count to OnLineEntered.
  ++lines_since_label_;
  return GotoLine(current_line_ + 1, 0);
}

bool TKelReader::GotoLine(int32_t line, int32_t column) {
  // Cleared first, so a failed move leaves an empty text while current_line_ and column_ keep
  // their values.
  line_text_.clear();
  if (!has_list_ || line < 0 || line >= static_cast<int32_t>(lines_.size())) return false;
  // A label line reached by reading on is still handled under the label before it; ReadCommand
  // switches labels when it reads the text.
  const TLabelEntry* label = CurrentLabelEntry();
  const bool transform = !(label && label->Raw);
  if (transform && label && OnLineEntered) OnLineEntered(label->FileName + label->Name,
                                                         lines_since_label_);
  current_line_ = line;
  column_ = column;
  // A copy: the stored line stays as loaded, so a changed table or macro takes effect the next
  // time the line is entered.
  std::string text = lines_[static_cast<size_t>(line)];
  if (transform) text = TransformLine(std::move(text));
  // Comments were removed at load, but a replacement or macro may have brought in a new "//".
  RemoveLineComment(text);
  line_text_ = std::move(text);
  return true;
}

int TKelReader::FindLabel(std::string_view name) const {
  std::string key = text::LowerAscii(name);
  // With duplicate names the first one wins. The name must include its "@@".
  for (size_t i = 0; i < labels_.size(); ++i)
    if (labels_[i].Name == key) return static_cast<int>(i);
  return -1;
}

bool TKelReader::JumpToLabel(std::string_view name, int32_t offset, int32_t column) {
  int index = FindLabel(name);
  if (index < 0) return false;
  // Set before GotoLine, which takes the raw flag and the reported key and count from them.
  current_label_ = index;
  lines_since_label_ = offset;
  const int64_t target = int64_t{labels_[static_cast<size_t>(index)].LineIndex} + offset;
  if (offset > 0 && target == static_cast<int64_t>(lines_.size())) {
    // A label on the last line: the jump lands at the end of the script
    // (reading goes on with empty texts) instead of failing as if the label
    // were unknown.
    if (!GotoLine(static_cast<int32_t>(target - 1), 0)) return false;
    // With the column at the end of the text, the next ReadCommand moves on at once.
    column_ = static_cast<int32_t>(line_text_.size());
    return true;
  }
  if (target < 0 || target > INT32_MAX) return GotoLine(-1, column);
  return GotoLine(static_cast<int32_t>(target), column);
}

bool TKelReader::JumpToFileLabel(std::string_view file, std::string_view name) {
  if (!text::EqualsNoCase(file, "self") && !LoadScript(file, true)) return false;
  return JumpToLabel(name, 1, 0);
}

const TLabelEntry* TKelReader::CurrentLabelEntry() const {
  if (current_label_ < 0 || current_label_ >= static_cast<int32_t>(labels_.size())) return nullptr;
  return &labels_[static_cast<size_t>(current_label_)];
}

std::string TKelReader::CurrentLabel() const {
  const TLabelEntry* e = CurrentLabelEntry();
  return e ? e->Name : std::string();
}

int32_t TKelReader::LabelOffset() const {
  const TLabelEntry* e = CurrentLabelEntry();
  return e ? current_line_ - e->LineIndex : 0;
}

std::string TKelReader::FileOfLabel(std::string_view name) const {
  int index = FindLabel(name);
  return index < 0 ? std::string() : labels_[static_cast<size_t>(index)].FileName;
}

std::string TKelReader::PositionText() const {
  const TLabelEntry* e = CurrentLabelEntry();
  if (!e) return "EOF";
  int64_t line = static_cast<int64_t>(e->LineInFile) + LabelOffset() + 1;
  return e->FileName + " " + e->Name + "(" + std::to_string(line) + script_text::PositionLine() +
         std::to_string(column_) + script_text::PositionColumn();
}

// ---- Command texts ----

std::string TKelReader::ReadCommand() {
  if (!has_list_) return {};
  if (column_ < 0) column_ = 0;
  // Moves on by one line only, so an empty line yields an empty command.
  if (static_cast<size_t>(column_) >= line_text_.size()) NextLine();
  std::string out;
  const std::string& s = line_text_;
  size_t i = static_cast<size_t>(column_);
  // At the end of the script NextLine fails and leaves the old column beside an empty text.
  if (i > s.size()) i = s.size();
  int braces = 0;
  bool quoted = false;
  int backslashes = 0;
  // Characters are taken in runs: only a dropped TAB and the ending
  // backslash break a run.
  size_t runStart = i;
  while (i < s.size()) {
    // The second byte of a CP932 character can have the value of a backslash or a brace, so both
    // bytes are skipped together.
    if (CharLength(s, i) == 2) {
      i += 2;
      continue;
    }
    char c = s[i];
    if (c == '\t') {
      out.append(s, runStart, i - runStart);
      runStart = ++i;
      continue;
    }
    if (c == '{') {
      ++braces;
    } else if (c == '}') {
      --braces;
    } else if (braces == 0) {
      // Quotes and backslashes count only outside braces. The second backslash outside quotes
      // starts the next command: "\a\b" gives "\a" with the column at 2, then "\b".
      if (c == '"') {
        quoted = !quoted;
      } else if (c == '\\' && !quoted && ++backslashes == 2) {
        break;
      }
    }
    ++i;
  }
  out.append(s, runStart, i - runStart);
  // The column counts bytes of line_text_, not of out, which lacks the TABs.
  column_ = static_cast<int32_t>(i);
  std::string_view trimmed = TrimBlanks(out);
  if (trimmed.size() > 1 && StartsWith(trimmed, "@@")) {
    current_label_ = FindLabel(trimmed);
    lines_since_label_ = 0;
  }
  return out;
}

// ---- Line transformations ----

// A line that replacements or macros would make longer than kMaxTextBytes is
// reported and read as an empty line.
std::string TKelReader::TransformLine(std::string text) const {
  if (replace_enabled_) {
    // The filter runs before the table, and replace_enabled_ switches both. Macros and prefixes
    // apply regardless.
    if (LineFilter* filter = context_.services.lineFilter) text = filter->Replace(text);
    if (used_replacements_ > 0 && !ApplyReplacements(text)) return {};
  }
  // Every macro name starts with "%%%": without one, no macro can match.
  if (text.find("%%%") != std::string::npos) {
    // Macros run in index order, so a value may name a later macro and have it expanded, but not
    // an earlier one.
    for (const auto& m : macros_) {
      uint64_t length = 0;
      auto replaced = ReplaceAllNoCase(text, m.name, m.value, kMaxTextBytes, &length);
      if (!replaced) {
        LineTooLong(length);
        return {};
      }
      text = std::move(*replaced);
    }
  }
  // The prefix put here goes through the test below too, and may get the text prefix in front.
  if (text.empty()) text = empty_line_prefix_;
  if (!text.empty()) {
    char c = text[0];
    if (c != '\t' && c != ' ' && c != '/' && c != '@' && c != '\\')
      text.insert(0, text_line_prefix_);
  }
  return text;
}

bool TKelReader::LineTooLong(uint64_t bytes) const {
  context_.log.Report(TextTooLongMessage(bytes));
  return false;
}

bool TKelReader::ApplyReplacements(std::string& line) const {
  std::string text = std::move(line);
  // The line end is added so that searches and patterns can match it; the loop at the end takes it
  // out again.
  text += "\r\n";
  for (const auto& r : replacements_) {
    if (r.Search.empty()) continue;
    switch (r.Mode) {
      case 0: {
        uint64_t length = 0;
        auto replaced = ReplaceAllNoCase(text, r.Search, r.Replacement, kMaxTextBytes, &length);
        if (!replaced) return LineTooLong(length);
        text = std::move(*replaced);
        break;
      }
      case 1:
        // The pattern only decides; the replacement goes in front of the whole line.
        if (context_.services.RegexMatch(r.Search, text).empty()) break;
        if (text.size() + r.Replacement.size() > kMaxTextBytes)
          return LineTooLong(text.size() + r.Replacement.size());
        text.insert(0, r.Replacement);
        break;
      case 2:
      case 4:
        // Search holds the whole substitution command here, so Replacement is not used.
        text = context_.services.RegexSubst(r.Search, text);
        break;
      case 3: {
        auto pieces = context_.services.RegexSplit(r.Search, text, 32);
        if (!pieces.empty()) {
          uint64_t total = 0;
          // The replacement goes before each piece, the first included: pieces "a" and "b" with
          // "-" give "-a-b". The length is checked before joining.
          for (const auto& p : pieces) total += r.Replacement.size() + p.size();
          if (total > kMaxTextBytes) return LineTooLong(total);
          std::string joined;
          for (const auto& p : pieces) joined += r.Replacement + p;
          text = std::move(joined);
        }
        break;
      }
      default:
        break;
    }
  }
  line.clear();
  line.reserve(text.size());
  // Drops each "\r\n" pair, also those a rule put in; a lone "\r" or "\n" stays.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    line.push_back(text[i]);
  }
  return true;
}

}  // namespace kel
