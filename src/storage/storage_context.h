// The storage part of an engine context: the file system the engine reads
// and writes through, the game file lookup over it and the settings
// records. One per engine; the records of saved data join it here as
// members.
#pragma once
#include <filesystem>

#include "platform/file_system.h"
#include "storage/game_files.h"
#include "storage/system_config.h"
#include "storage/save_folder.h"

namespace kel {

struct StorageContext {
  explicit StorageContext(platform::FileSystem& fileSystem)
      : fs(fileSystem), files(fileSystem), saves(fileSystem) {}
  StorageContext(const StorageContext&) = delete;
  StorageContext& operator=(const StorageContext&) = delete;

  platform::FileSystem& fs;
  GameFiles files;
  SettingsRecords settings;  // the player's settings in force and the game's defaults
  SaveFolder saves;  // the save folder: slots, the system data file
};

}  // namespace kel
