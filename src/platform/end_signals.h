// Ending the engine from outside: SIGTERM, SIGINT and SIGHUP do not stop the
// process at once; their handler only sets a flag, which the main loop reads
// between ticks to close the game in order (settings and system data
// written, exit status of a normal end).
#pragma once

namespace kel::platform {

// Installs the handlers (again harmless). The window system is told to leave
// these signals alone (see SdlPlatform).
void InstallEndSignals();
// Whether one of the signals came since the handlers were installed.
bool EndSignalled();
// The number of the first signal that came, 0 before.
int EndSignalNumber();

}  // namespace kel::platform
