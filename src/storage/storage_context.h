// The storage part of an engine context: the file system the engine reads
// and writes through, the game file lookup over it and the settings
// records. One per engine; the records of saved data join it here as
// members.
#pragma once
#include <filesystem>

#include "platform/file_system.h"
#include "storage/game_files.h"
#include "storage/system_config.h"

namespace kel {

struct StorageContext {
  explicit StorageContext(platform::FileSystem& fileSystem) : fs(fileSystem), files(fileSystem) {}
  StorageContext(const StorageContext&) = delete;
  StorageContext& operator=(const StorageContext&) = delete;

  platform::FileSystem& fs;
  GameFiles files;
  SettingsRecords settings;  // the player's settings in force and the game's defaults
  // The save folder of the running game (slots, system data); set by the
  // shell at start-up, empty before.
  std::filesystem::path saveFolder;
};

}  // namespace kel
