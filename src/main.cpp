// The kel command: play a game, run one headless, or use an author tool.
#include <CLI/CLI.hpp>

#include <functional>
#include <new>
#include <iostream>

#include "shell/run_command.h"
#include "shell/save_dump.h"
#include "tools/tool_commands.h"

int main(int argc, char** argv) {
  CLI::App app{"kel: a script engine for visual novels"};
  app.require_subcommand(0, 1);
  std::function<int()> action;
  kel::RegisterRunCommands(app, action);
  kel::RegisterToolCommands(app, action);
  kel::RegisterSaveDumpCommand(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return 1;  // usage error
  }
  // Memory that runs out outside a script command (those report it as a
  // script error) ends the run in order: the stack unwinds, so the game's
  // session closes and saves the player's settings on the way.
  try {
    return action ? action() : 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "kel: out of memory; stopped\n";
    return 2;
  }
}
