// TKelLogData: the backlog's record store, the last 256 finished messages with
// their speaker and voice. Message windows add to it when a script commits a
// message, the log object adds and clears entries, and saved games carry it.
// Entries are addressed by age, 0 the newest.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>


namespace kel {

class RecordReader;
class RecordWriter;
struct TSystemData;

struct TKelLogEntry {
  std::string speaker;
  std::string text;   // with its inline tags
  std::string voice;  // resolved voice file name
  int32_t voice_start = 0;        // ms, 0 none
  int32_t silence_threshold = 0;  // 0 none
  uint8_t volume = 255;
};

class TKelLogData {
 public:
  static constexpr int kEntries = 256;

  // settings give the speakers' voice groups (SpeakerIndex); none: every
  // speaker is group 31.
  explicit TKelLogData(const TSystemData* settings = nullptr) : settings_(settings) {}
  void SetSettings(const TSystemData* settings) { settings_ = settings; }

  // Nothing for an empty text. Otherwise the text, without its trailing
  // newline tags, becomes the newest entry; the 257th entry overwrites the
  // oldest.
  void AddLogEntry(std::string_view text, std::string_view speaker, int volume,
                   int silenceThreshold, int voiceStart, std::string_view voice);
  // Every entry emptied; the write index keeps its value.
  void ClearLog();

  int Count() const { return count_; }
  int WriteIndex() const { return write_index_; }
  // The entry of that age; a missing one reads as an empty entry.
  const TKelLogEntry& Entry(int age) const;
  const std::string& Speaker(int age) const { return Entry(age).speaker; }
  const std::string& Text(int age) const { return Entry(age).text; }
  const std::string& Voice(int age) const { return Entry(age).voice; }
  int VoiceStart(int age) const { return Entry(age).voice_start; }
  int SilenceThreshold(int age) const { return Entry(age).silence_threshold; }
  int Volume(int age) const { return Entry(age).volume; }

  // The text with its tags resolved for plain display (save descriptions).
  std::string PlainText(int age) const;
  // The character number of a speaker (voice groups: the first list holding
  // the name or "*", else 31).
  int SpeakerIndex(std::string_view name) const;

  // count, write index, then every index 0-255: speaker, text and voice as
  // Str16 strings, silence threshold, voice start (int32) and volume (byte).
  void SaveToStream(RecordWriter& out) const;
  // False (the store left empty) when the record is short or its count or
  // index lie outside their ranges.
  bool LoadFromStream(RecordReader& in);

 private:
  const TSystemData* settings_ = nullptr;
  std::array<TKelLogEntry, kEntries> entries_;
  int count_ = 0;
  int write_index_ = 0;
};

// The text without its trailing newline tags: while it is longer than one
// byte and ends with "]", the last tag is cut when it begins with "n".
std::string WithoutTrailingNewlines(std::string_view text);

}  // namespace kel
