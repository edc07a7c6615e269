// `kel new GAME_DIR`: a minimal game folder that starts.
#pragma once
#include <filesystem>
#include <ostream>
#include <string>

namespace kel::tools {

// Writes GameData\mount.dat, GameData\data0.pack (Startup.s,
// System\etc\Game.dat, System\etc\Config.txt) and the message table
// GameData\System\Message.Dat. Refuses a folder that exists and is not empty.
// Returns the exit status (0 done, 2 failed).
int RunNew(const std::filesystem::path& gameDir, std::ostream& err);

// The message table with a text for every key the engine looks up (CP932,
// CR LF lines).
std::string StarterMessageTable();

}  // namespace kel::tools
