/*
 * Stores messages in a ring of 256 slots, where the write index names the next slot to fill and
 * the count says how many slots behind it are valid. Adding trims the text and advances both;
 * reading by age walks back from the write index. Saving writes the slots in storage order
 * together with both numbers, so loading restores the same ages without moving entries.
 */
#include "script/log_data.h"

#include <algorithm>
#include <memory>

#include "script/message_tags.h"
#include "script/text_utils.h"
#include "storage/record_io.h"
#include "storage/system_config.h"
#include "text/cp932.h"

namespace kel {

namespace {

const TKelLogEntry& EmptyEntry() {
  static const TKelLogEntry empty;
  return empty;
}

// Reading stops at the first non-digit, so "12x" gives 12 and no digits give 0. Capping at 2^30 on
// each step keeps long digit runs from overflowing.
int32_t ParseCount(std::string_view s) {
  s = TrimBlanks(s);
  int64_t v = 0;
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), 1 << 30);
  return static_cast<int32_t>(neg ? -v : v);
}

}  // namespace

std::string WithoutTrailingNewlines(std::string_view text) {
  std::string_view t = text;
  while (t.size() > 1) {
    // The opening bracket of the last tag, if the text ends in one.
    size_t last_open = std::string_view::npos, last_char = std::string_view::npos;
    // Scanned from the start, because going backwards could not tell a bracket from the second
    // half of a double-byte character. "Hi[n][n]" becomes "Hi" in two rounds.
    for (size_t i = 0; i < t.size(); i += text::CharLength(t, i)) {
      last_char = i;
      if (text::CharLength(t, i) == 1 && t[i] == '[') last_open = i;
    }
    if (t[last_char] != ']' || text::CharLength(t, last_char) != 1) break;
    if (last_open == std::string_view::npos || last_open + 1 >= t.size()) break;
    const char next = text::AsciiLower(t[last_open + 1]);
    if (next != 'n') break;
    t = t.substr(0, last_open);
  }
  return std::string(t);
}

void TKelLogData::AddLogEntry(std::string_view text, std::string_view speaker, int volume,
                              int silenceThreshold, int voiceStart, std::string_view voice) {
  // Tested before trimming, so "[n]" still takes a slot, with an empty text.
  if (text.empty()) return;
  TKelLogEntry& e = entries_[static_cast<size_t>(write_index_)];
  e.text = WithoutTrailingNewlines(text);
  e.speaker = std::string(speaker);
  e.voice = std::string(voice);
  e.volume = static_cast<uint8_t>(std::clamp(volume, 0, 255));
  e.silence_threshold = silenceThreshold;
  e.voice_start = voiceStart;
  write_index_ = (write_index_ + 1) % kEntries;
  count_ = std::min(count_ + 1, kEntries);
}

void TKelLogData::ClearLog() {
  entries_.fill(TKelLogEntry{});
  // The write index can stay where it is, since ages are counted back from it.
  count_ = 0;
}

const TKelLogEntry& TKelLogData::Entry(int age) const {
  if (age < 0 || age >= count_) return EmptyEntry();
  // The second modulo brings a negative remainder into range: write index 0 and age 0 give -1,
  // then slot 255.
  return entries_[static_cast<size_t>(((write_index_ - 1 - age) % kEntries + kEntries) % kEntries)];
}

std::string TKelLogData::PlainText(int age) const {
  const std::string& s = Entry(age).text;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const size_t n = text::CharLength(s, i);
    // A "[" that is never closed is copied as ordinary text.
    const size_t end = (n == 1 && s[i] == '[') ? TagEnd(s, i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      out.append(s, i, n);
      i += n;
      continue;
    }
    // Parts are taken from the lower-cased tag, as the text was always shown.
    const std::string tag = text::LowerAscii(std::string_view(s).substr(i + 1, end - i - 2));
    // The parts are views into tag, which must outlive them. Tags that match no case below vanish,
    // and tags nested in a kept part are copied unresolved.
    const std::vector<std::string_view> parts = TagParts(tag);
    if (parts.size() == 3 && parts[0] == "lim")
      out += CharSubstring(parts[2], 1, ParseCount(parts[1]));
    else if (parts.size() == 2 && (parts[0] == "pc" || parts[0] == "pr"))
      out += parts[1];
    else if (parts.size() == 3 && parts[0] == "rb")
      out += parts[1];
    i = end;
  }
  return out;
}

int TKelLogData::SpeakerIndex(std::string_view name) const {
  return settings_ ? VoiceGroupOf(*settings_, name) : 31;
}

namespace {

// Serves both saving and loading, so the field order here is the stored format.
template <typename Io, RecordOf<TKelLogEntry> R>
void Sync(Io& io, R& e) {
  io.Str16(e.speaker);
  io.Str16(e.text);
  io.Str16(e.voice);
  io.Field(e.silence_threshold);
  io.Field(e.voice_start);
  io.Field(e.volume);
}

}  // namespace

void TKelLogData::SaveToStream(RecordWriter& out) const {
  out.Field(count_);
  out.Field(write_index_);
  for (const TKelLogEntry& e : entries_) Sync(out, e);
}

bool TKelLogData::LoadFromStream(RecordReader& in) {
  int32_t count = 0, index = 0;
  // Filled apart from the live entries, which are replaced only after the whole record has been
  // read successfully.
  auto entries = std::make_unique<std::array<TKelLogEntry, kEntries>>();
  in.Field(count);
  in.Field(index);
  if (in.Ok() && (count < 0 || count > kEntries || index < 0 || index >= kEntries))
    in.Fail("backlog count or index out of range");
  for (TKelLogEntry& e : *entries) Sync(in, e);
  if (!in.Ok()) {
    ClearLog();
    write_index_ = 0;
    return false;
  }
  entries_ = std::move(*entries);
  count_ = count;
  write_index_ = index;
  return true;
}

}  // namespace kel
