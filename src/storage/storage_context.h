// The storage part of an engine context: the file system the engine reads
// and writes through, and the game file lookup over it. One per engine;
// the records of saved data join it here.
#pragma once
#include "platform/file_system.h"
#include "storage/game_files.h"

namespace kel {

struct StorageContext {
  explicit StorageContext(platform::FileSystem& fileSystem) : fs(fileSystem), files(fileSystem) {}
  StorageContext(const StorageContext&) = delete;
  StorageContext& operator=(const StorageContext&) = delete;

  platform::FileSystem& fs;
  GameFiles files;
};

}  // namespace kel
