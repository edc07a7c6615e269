#include "tools/tool_commands.h"

namespace kel {

void RegisterToolCommands(CLI::App& app, std::function<int()>& action) {
  (void)app;
  (void)action;
}

}  // namespace kel
