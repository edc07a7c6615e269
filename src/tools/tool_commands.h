// Author tools: `kel new`, `kel pack`, `kel unpack`, `kel ls`, `kel verify`,
// `kel savedump`.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>

namespace kel {

// Adds the tool subcommands to app; a parsed one sets action to its runner.
void RegisterToolCommands(CLI::App& app, std::function<int()>& action);

}  // namespace kel
