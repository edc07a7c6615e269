// A game folder of loose script files for reader and interpreter tests, and
// the storage and script parts of an engine whose file lookup reads it and
// whose error log is written into it.
#pragma once
#include <string>
#include <string_view>

#include "fixtures/temp_dir.h"
#include "platform/disk_file_system.h"
#include "script/script_context.h"

namespace kel::test {

class ScriptFolder {
 public:
  ScriptFolder() {
    storage.files.SetEngineFolder(dir_.path());
    storage.files.SetLooseScripts(true);
    context.log.SetFolder(dir_.path());
  }
  // Writes a script given as UTF-8 source text, converted to CP932.
  void Script(std::string_view name, std::string_view utf8) const { dir_.Write(name, Sj(utf8)); }
  // Writes bytes as they are.
  void Raw(std::string_view name, std::string_view bytes) const { dir_.Write(name, bytes); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;

 public:
  platform::DiskFileSystem disk;
  StorageContext storage{disk};
  ScriptContext context{storage};
};

}  // namespace kel::test
