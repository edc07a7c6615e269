// `kel [GAME_DIR]` and `kel run [options] [GAME_DIR]`.
#pragma once
#include <CLI/CLI.hpp>
#include <functional>

namespace kel {

// Adds the play form (a positional GAME_DIR on the main command) and the `run`
// subcommand to app; whichever is parsed sets action to the code that runs it.
void RegisterRunCommands(CLI::App& app, std::function<int()>& action);

}  // namespace kel
