// A game folder of loose script files for reader and interpreter tests: the
// engine folder and the error log point at it while the fixture lives.
#pragma once
#include <string>
#include <string_view>

#include "fixtures/temp_dir.h"
#include "script/error_log.h"
#include "storage/game_files.h"

namespace kel::test {

class ScriptFolder {
 public:
  ScriptFolder() {
    SetEngineFolder(dir_.path());
    SetLooseScripts(true);
    SetErrorLogFolder(dir_.path());
    ClearLoggedErrors();
    SetErrorFlag(false);
  }
  ~ScriptFolder() {
    ClearLoggedErrors();
    SetErrorFlag(false);
    SetEngineFolder(".");
    SetErrorLogFolder(".");
    SetLooseScripts(false);
  }
  // Writes a script given as UTF-8 source text, converted to CP932.
  void Script(std::string_view name, std::string_view utf8) const { dir_.Write(name, Sj(utf8)); }
  // Writes bytes as they are.
  void Raw(std::string_view name, std::string_view bytes) const { dir_.Write(name, bytes); }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace kel::test
