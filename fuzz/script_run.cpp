// The interpreter on an arbitrary start script: control flow, jumps,
// subroutines, declarations and \cal run for a few ticks. Nothing may crash,
// hang or touch memory outside its records, whatever the script does.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "script/error_log.h"
#include "script/interpreter.h"
#include "storage/game_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "kel-fuzz-script-run";
    std::filesystem::create_directories(d);
    kel::SetEngineFolder(d);
    kel::SetErrorLogFolder(d);
    kel::SetLooseScripts(true);
    return d;
  }();
  {
    std::ofstream out(dir / "Startup.s", std::ios::binary | std::ios::trunc);
    out << "@@TOP\r\n";
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  kel::TKelScript script;
  script.Init();
  script.StartGame("Startup.s");
  for (int tick = 0; tick < 8 && !kel::ErrorFlag(); ++tick) script.Step(25, true);
  kel::ClearLoggedErrors();
  kel::SetErrorFlag(false);
  return 0;
}
