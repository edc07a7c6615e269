/*
 * Keeps the parsed message file in a key-value list and answers look-ups from it. GetOrBuiltIn
 * goes through three steps, the loaded text, the built-in text and the key itself, so its result
 * is empty only for an empty key.
 */
#include "shell/message_table.h"

#include <vector>

#include "platform/file_system.h"
#include "shell/shell_messages.h"
#include "text/cp932.h"

namespace kel {

namespace {

// The text is reached through a function, so the table itself can be constexpr and a string is
// fetched only on a match.
struct BuiltIn {
  std::string_view key;
  const std::string& (*text)();
};

// Said when the game's table has no text for a fatal failure.
constexpr BuiltIn kBuiltIn[] = {
    {msg::kOk, shell_text::BuiltInOk},
    {msg::kMmxError, shell_text::BuiltInMmxError},
    {msg::kFilePackError, shell_text::BuiltInFilePackError},
    {msg::kIconError, shell_text::BuiltInIconError},
    {msg::kSystemInfoDllError, shell_text::BuiltInSystemInfoDllError},
    {msg::kCrcCheckError, shell_text::BuiltInCrcCheckError},
    {msg::kOggVorbisDllError, shell_text::BuiltInOggVorbisDllError},
    {msg::kBregexpDllError, shell_text::BuiltInBregexpDllError},
    {msg::kDirectDrawError, shell_text::BuiltInDirectDrawError},
    {msg::kDirectSoundError, shell_text::BuiltInDirectSoundError},
    {msg::kEngineSetupError, shell_text::BuiltInEngineSetupError},
    {msg::kSaveDirectoryError, shell_text::BuiltInSaveDirectoryError},
    {msg::kBackBufferResetError, shell_text::BuiltInBackBufferResetError},
    {msg::kFullScreenError, shell_text::BuiltInFullScreenError},
};

}  // namespace

void MessageTable::Load(std::string_view bytes) {
  // The '=' is an ASCII byte, never a trail byte of CP932 (those are 0x40
  // and above), so the plain key=value split is safe.
  entries_ = KeyValueList(bytes);
  loaded_ = true;
}

bool MessageTable::LoadFromGameFolder(platform::FileSystem& fs,
                                      const std::filesystem::path& gameFolder) {
  auto path = fs.FindFile(gameFolder, "GameData\\System\\Message.Dat");
  std::vector<uint8_t> bytes;
  // Returns before Load, so a missing or unreadable file leaves the earlier entries and loaded_ as
  // they were.
  if (!path || !fs.ReadFile(*path, bytes)) return false;
  Load(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

void MessageTable::Clear() {
  entries_ = KeyValueList();
  loaded_ = false;
}

// A key whose text is empty still counts as present here, while Get gives an empty string both for
// it and for a missing key.
bool MessageTable::Has(std::string_view key) const {
  return !key.empty() && entries_.Get(key).has_value();
}

std::string MessageTable::Get(std::string_view key) const {
  return key.empty() ? std::string() : entries_.Get(key).value_or(std::string());
}

std::string MessageTable::BuiltInText(std::string_view key) {
  for (const BuiltIn& b : kBuiltIn)
    if (text::EqualsNoCase(b.key, key)) return b.text();
  return {};
}

std::string MessageTable::GetOrBuiltIn(std::string_view key) const {
  // A line "OK=" counts as no text, so the built-in one is used. EXIT_Text has no built-in text
  // and comes back as "EXIT_Text".
  std::string t = Get(key);
  if (!t.empty()) return t;
  t = BuiltInText(key);
  return t.empty() ? std::string(key) : t;
}

}  // namespace kel
