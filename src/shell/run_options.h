// What `kel run` and `kel [GAME_DIR]` were asked to do.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kel {

// --dump-frame TICK:FILE.png
struct FrameDump {
  int64_t tick = 0;
  std::filesystem::path file;
};

struct RunOptions {
  std::filesystem::path gameDir = ".";
  bool headless = false;
  int64_t frames = -1;  // ticks to run; -1: until the game ends
  int32_t tickMs = 0;   // headless milliseconds per tick; 0: the game's frame time
  std::filesystem::path dumpVars;
  bool looseScripts = false;
  std::filesystem::path inputFile;    // headless scripted input
  std::filesystem::path answersFile;  // scripted dialog answers (headless, or windowed tests)
  std::vector<FrameDump> dumpFrames;
  std::filesystem::path saveDir;    // empty: SaveData in the game folder
  std::filesystem::path dumpAudio;  // headless: the whole sound output as WAV
  bool stats = false;               // a line of figures on standard error at the end
  bool noPlugins = false;           // the game's plug-ins (DLL folder) are not loaded
  std::string untilLabel;           // the run ends in the tick the script reaches this label
  // --save-after TICK:NAME: the game saved into NAME of the save folder after
  // that tick; --load NAME: the game loaded from NAME before the first tick.
  std::vector<FrameDump> saveAfter;
  std::string loadSlot;
  // Tools that look into a game: the player's settings are not written back
  // and the back-up save is not removed at the end.
  bool keepPlayerFiles = false;
};

// Without a tick count a headless run stops after this many ticks even when
// the script never ends (a wait for input that never comes, an endless loop).
inline constexpr int64_t kHeadlessTickCap = 100000;

}  // namespace kel
