// `kel [GAME_DIR]` and `kel run` without --headless: the game in a window
// with sound, real time, keyboard, mouse and game pad. One copy per game
// folder and user plays at a time.
#pragma once
#include <iosfwd>

#include "shell/run_options.h"

namespace kel {

// Exit status as for headless runs; a second copy of a game that is already
// being played ends at once with status 2.
int RunWindowed(const RunOptions& options, std::ostream& err);

}  // namespace kel
