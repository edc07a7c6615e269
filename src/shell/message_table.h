// The message table "GameData\System\Message.Dat": the texts of every shell
// dialog and button caption, looked up by key. The texts are game data; a
// key the table lacks gives an empty text, except that the fatal start-up
// failures have built-in texts of their own, so a failure without a table
// still says what happened.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "storage/key_value.h"

namespace kel {

class MessageTable {
 public:
  // Lines "key=value" (CP932, LF or CRLF); keys ignore ASCII case and
  // surrounding blanks; the first line of a key wins; lines without '=' are
  // ignored. Replaces what was loaded before.
  void Load(std::string_view bytes);
  // Loads "GameData\System\Message.Dat" below gameFolder (a loose file: the
  // table is read before any pack is mounted). False when there is none.
  bool LoadFromGameFolder(platform::FileSystem& fs, const std::filesystem::path& gameFolder);
  void Clear();

  bool loaded() const { return loaded_; }
  bool Has(std::string_view key) const;
  // The text of key (CP932), empty when the table lacks it.
  std::string Get(std::string_view key) const;
  // The text of key, or its built-in text (CP932) when the table lacks it
  // or it is empty. Keys without a built-in text give the key itself.
  std::string GetOrBuiltIn(std::string_view key) const;

  // The built-in text of a fatal failure's key, empty for other keys.
  static std::string BuiltInText(std::string_view key);

 private:
  KeyValueList entries_;
  bool loaded_ = false;
};

// The message-table keys of the shell.
namespace msg {
inline constexpr std::string_view kOk = "OK";
inline constexpr std::string_view kMmxError = "MMXERROR_Text";
inline constexpr std::string_view kFilePackError = "FILEPACKERROR_Text";
inline constexpr std::string_view kIconError = "ICONERROR";
inline constexpr std::string_view kSystemInfoDllError = "SystemInfoDLLERROR";
inline constexpr std::string_view kCrcCheckError = "CRCCHECKERROR";
inline constexpr std::string_view kOggVorbisDllError = "OggVorbisDLLERROR";
inline constexpr std::string_view kBregexpDllError = "BREGEXPDLLERROR";
inline constexpr std::string_view kDirectDrawError = "DirectDrawERROR";
inline constexpr std::string_view kDirectSoundError = "DirectSoundERROR";
inline constexpr std::string_view kEngineSetupError = "EngineSetupERROR";
inline constexpr std::string_view kSaveDirectoryError = "SaveDirectoryERROR";
inline constexpr std::string_view kBackBufferResetError = "BackBufferResetERROR";
inline constexpr std::string_view kFullScreenError = "FullScreenError";
inline constexpr std::string_view kExitText = "EXIT_Text";
inline constexpr std::string_view kExitYes = "EXIT_Yes";
inline constexpr std::string_view kExitNo = "EXIT_no";
inline constexpr std::string_view kResetText = "RESET_Text";
inline constexpr std::string_view kResetYes = "RESET_Yes";
inline constexpr std::string_view kResetNo = "RESET_no";
inline constexpr std::string_view kAppCloseText = "APPCLOSE_Text";
inline constexpr std::string_view kAppCloseExit = "APPCLOSE_Exit";
inline constexpr std::string_view kAppCloseCancel = "APPCLOSE_Cancel";
inline constexpr std::string_view kAppCloseReset = "APPCLOSE_Reset";
inline constexpr std::string_view kQuickLoadText = "QuickLoad_Text";
inline constexpr std::string_view kQuickLoadYes = "QuickLoad_Yes";
inline constexpr std::string_view kQuickLoadNo = "QuickLoad_no";
inline constexpr std::string_view kSelectLoadText = "SelectLoad_Text";
inline constexpr std::string_view kSelectLoadYes = "SelectLoad_Yes";
inline constexpr std::string_view kSelectLoadNo = "SelectLoad_no";
}  // namespace msg

}  // namespace kel
