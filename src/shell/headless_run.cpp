#include "shell/headless_run.h"

#include <fstream>
#include <ostream>

#include "objects/kel_objects.h"
#include "script/calculation.h"
#include "script/error_log.h"
#include "script/interpreter.h"
#include "script/random_table.h"
#include "storage/game_files.h"
#include "text/cp932.h"

namespace kel {

namespace {

constexpr const char* kStartScript = "Startup.s";
constexpr const char* kDataFolder = "GameData\\";

// Mounts the game data; a folder without a mount list starts only with loose
// scripts allowed. False means the start-up failure "FILEPACKERROR_Text".
bool MountGameData(bool looseScripts) {
  int status = CheckMountFile(kDataFolder);
  if (status == kMountNoFile) return looseScripts;
  if (status != kMountOk) return false;
  return MountPacks(kDataFolder);
}

bool WriteDump(const std::filesystem::path& file, const TKelCalculation& calc) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string dump = DumpVariables(calc);
  out.write(dump.data(), static_cast<std::streamsize>(dump.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::ostream& err) {
  std::error_code ec;
  if (!std::filesystem::is_directory(options.gameDir, ec)) {
    err << "kel run: no game folder at " << options.gameDir.string() << "\n";
    return 2;
  }
  SetEngineFolder(options.gameDir);
  SetErrorLogFolder(options.gameDir);
  SetLooseScripts(options.looseScripts);
  if (!MountGameData(options.looseScripts)) {
    err << "FILEPACKERROR_Text\n";
    return 2;
  }
  SetLogLineListener([&err](const std::string& line) { err << text::Cp932ToUtf8(line) << "\n"; });

  LoadRandomTableFile();

  int status = 0;
  {
    TKelScript script;
    script.SetObjectManager(std::make_unique<TKelObjects>());
    script.Init();
    script.StartGame(kStartScript);
    const int64_t limit = options.frames >= 0 ? options.frames : kHeadlessTickCap;
    int64_t tick = 0;
    for (; tick < limit && !ErrorFlag(); ++tick) {
      if (options.frames < 0 && script.AtScriptEnd()) break;
      script.Step(options.tickMs, true);
      script.DrawFrame((tick & 1) != 0, true);
    }
    if (options.frames < 0 && tick >= limit && !ErrorFlag())
      err << "kel run: stopped after " << limit << " ticks: the script did not end\n";
    if (!LoggedErrors().empty() || ErrorFlag()) status = 3;
    if (!options.dumpVars.empty() && !WriteDump(options.dumpVars, script.Calc())) {
      err << "kel run: cannot write " << options.dumpVars.string() << "\n";
      if (status == 0) status = 2;
    }
  }
  SetLogLineListener(nullptr);
  UnmountPacks();
  return status;
}

}  // namespace kel
