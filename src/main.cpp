// The kel command: play a game, run one headless, or use an author tool.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "shell/run_command.h"
#include "tools/tool_commands.h"

int main(int argc, char** argv) {
  CLI::App app{"kel: a script engine for visual novels"};
  app.require_subcommand(0, 1);
  std::function<int()> action;
  kel::RegisterRunCommands(app, action);
  kel::RegisterToolCommands(app, action);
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
  return action ? action() : 1;
}
