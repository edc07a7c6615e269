// `kel run --headless`: the game without a window or sound device, on a
// virtual clock that moves by the tick's milliseconds, with scripted input
// and dialog answers; nothing ever waits for real time.
#pragma once
#include <iosfwd>

#include "shell/run_options.h"

namespace kel {

// Exit status: 0 the game ended or the tick count was reached; 1 a bad
// --input or --answers file; 2 a fatal start-up failure (its key and text
// on err), a dialog nobody answered, or an output that could not be
// written; 3 a script error was reported (the logged lines on err as UTF-8).
int RunHeadless(const RunOptions& options, std::ostream& err);

// Reads --input and --answers (shared with windowed runs). False with the
// message on err.
bool ReadScriptedFile(const std::filesystem::path& file, std::string& text, std::ostream& err);

}  // namespace kel
