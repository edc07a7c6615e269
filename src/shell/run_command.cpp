#include "shell/run_command.h"

#include <iostream>

namespace kel {

void RegisterRunCommands(CLI::App& app, std::function<int()>& action) {
  auto* run = app.add_subcommand("run", "run a game");
  run->callback([&action] {
    action = [] {
      std::cerr << "kel run: not built yet\n";
      return 2;
    };
  });
}

}  // namespace kel
