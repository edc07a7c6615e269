// The engine's settings: game settings (Game.dat, fixed by the author),
// player settings (Config.txt for the game's defaults, config.txt for the
// player's own), key bindings and voice groups, in one record per use.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/codec_constants.h"
#include "storage/memory_stream.h"

namespace kel {

namespace platform {
class FileSystem;
class SecretStore;
}  // namespace platform

constexpr std::array<int32_t, 32> FilledSettings(int32_t v) {
  std::array<int32_t, 32> a{};
  for (auto& x : a) x = v;
  return a;
}

struct TKeyBinding {
  int32_t code = 0;
  std::string name;  // lower-cased action name
};

struct TFontSetting {
  std::string Name;  // empty: the default face
  int32_t Style = 0;
  int32_t AA = 0;
};

// Field names are the keys the files use. Every field starts at the value it
// has when no file is read; a file that is read gives each key it lacks the
// "missing" default instead (see system_config.cpp).
struct TSystemData {
  // Game settings (System\etc\Game.dat).
  int32_t ScreenWidth = 800;
  int32_t ScreenHeight = 600;
  std::string GameTitle = "UnTitled";
  std::string FormCaption;
  uint32_t CodeKey = codec::kDefaultCodeKey;  // low 24 bits only
  int32_t ThumWidth = 96;
  int32_t ThumHeight = 72;
  int32_t QuickSaveMode = 0;
  int32_t QuickSaveCount = 0;
  bool ConfigStartupSkip = false;
  bool ConfigSoundTab = false;
  bool ConfigGamePadTab = false;
  bool ConfigSpecTab = false;
  bool ConfigOptionTab = false;
  bool ConfigMovie = false;
  bool ConfigCRC = false;
  int32_t MulBGMVolume = 0;
  int32_t MulVOICEVolume = 0;
  int32_t MulSEVolume = 0;
  std::array<TKeyBinding, 32> Keys;

  // Player settings (System\etc\Config.txt, GameData\System\config.txt).
  int32_t FullScreen = 0;
  int32_t ColorMode = 1;
  int32_t UseGamePad = 0;
  int32_t FPSLimit = 40;
  int32_t StreamLength = 0x20000;
  int32_t Interlace = 0;
  int32_t CacheSize = 0;
  int32_t MovieDecoder = 1;
  int32_t CRCCheck = 1;
  std::array<TFontSetting, 8> Fonts;
  int32_t BGMVolume = 255;
  int32_t VOICEVolume = 255;
  int32_t SEVolume = 255;
  int32_t MessageSpeed = 10;
  int32_t MessageAlpha = 255;
  int32_t AutoPlayWaitTime = 100;
  int32_t AutoPlayClickTime = 2000;
  int32_t TCPSockType = 0;
  std::string TCPProxyHost;
  int32_t TCPProxyPort = 0;
  std::string TCPUserName;
  std::string TCPPassWord;
  // 255 before any file is read, so a first start without config.txt does
  // not silence every character's voice.
  std::array<int32_t, 32> ActorVolume = FilledSettings(255);
  std::array<int32_t, 32> ActorMute{};
  // Folders (disk paths, CP932) the player names where media packs may lie,
  // besides mounted optical media: keys "MediaFolder[0]" ... "MediaFolder[7]".
  std::array<std::string, 8> MediaFolder;
  // 0: the game's plug-ins (the line filter in its "DLL" folder) are not
  // loaded; key "UsePlugins".
  int32_t UsePlugins = 1;

  // Voice groups (system\voice\voicedata.dat): act[n] name lists.
  std::array<std::vector<std::string>, 32> VoiceGroups;
};

// The active record (the player's settings as in force) and the default
// record (the game's defaults, copied back by the "reset to defaults"
// buttons). One of each per engine (its StorageContext holds them).
struct SettingsRecords {
  TSystemData active;
  TSystemData defaults;
};

// Parse key=value text into the record (every key of the part read: present
// keys take their value, missing or unreadable ones the missing default).
void ReadGameSettings(TSystemData& record, const MemoryStream& stream);
void ReadPlayerSettings(TSystemData& record, const MemoryStream& stream,
                        platform::SecretStore* secrets = nullptr);
void ReadVoiceGroups(TSystemData& record, const MemoryStream& stream);

// The character number of a speaker: the first group 0-31 holding the name
// (without regard to case) or "*"; 31 when none does.
int VoiceGroupOf(const TSystemData& record, std::string_view speaker);

// Group volumes with the game's multipliers (256 = 1.0).
int32_t MusicVolume(const TSystemData& r);
int32_t VoiceVolume(const TSystemData& r);
int32_t EffectVolume(const TSystemData& r);

// config.txt: no file leaves the record as it is; read errors are ignored.
// A proxy password kept in the secret store is read from there (secrets
// null: the user's store); a plain one found in the file is read as it is.
void LoadPlayerSettings(platform::FileSystem& fs, TSystemData& record,
                        const std::filesystem::path& file,
                        platform::SecretStore* secrets = nullptr);
// Writes the player keys into file, keeping every other line, after copying
// the previous file to file + ".bak"; the file is replaced atomically. The
// proxy password goes to the secret store and never into the file. False
// when the file could not be written (the previous one is then intact).
bool SavePlayerSettings(platform::FileSystem& fs, const TSystemData& record,
                        const std::filesystem::path& file,
                        platform::SecretStore* secrets = nullptr);

// The text config.txt carries for TCPPassWord when the password is kept in
// the secret store.
inline constexpr std::string_view kSecretMarker = "%%%secret";

}  // namespace kel
