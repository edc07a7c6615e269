// `kel run --headless`: the game without a window or sound device, on a
// virtual clock that moves by the tick's milliseconds, with scripted input
// and dialog answers; nothing ever waits for real time.
#pragma once
#include <iosfwd>

#include "platform/disk_file_system.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_dialogs.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "shell/game_session.h"
#include "shell/run_options.h"

namespace kel {

// The machine of a headless run: a virtual clock from 0, a display that
// keeps frames, an audio output mixed in step with the clock, scripted
// input and answers.
struct HeadlessMachine {
  platform::DiskFileSystem disk;
  platform::VirtualClock clock{0};
  platform::HeadlessDisplay display;
  platform::HeadlessAudioOut audio;
  platform::ScriptedInput input;
  platform::ScriptedDialogs dialogs;
  SessionPlatform Platform() {
    SessionPlatform p;
    p.clock = &clock;
    p.display = &display;
    p.input = &input;
    p.dialogs = &dialogs;
    p.audio = &audio;
    p.pad = &input.Pad();
    p.files = &disk;
    return p;
  }
  // The start of tick number tick (from 1): time moves on by tickMs, sound
  // is mixed up to then, and the tick's scripted events arrive (a "focus"
  // event makes the display active or inactive).
  void BeginTick(int64_t tick, int tickMs);
};

// Exit status: 0 the game ended or the tick count was reached; 1 a bad
// --input or --answers file; 2 a fatal start-up failure (its key and text
// on err), a dialog nobody answered, or an output that could not be
// written; 3 a script error was reported (the logged lines on err as UTF-8).
int RunHeadless(const RunOptions& options, std::ostream& err);

// Shared with windowed runs: reads --answers into dialogs (nothing without
// it), false with the message on err; and after a tick, true with the message
// on err once a dialog came up that the answers had no answer for.
bool ReadAnswers(platform::FileSystem& fs, const RunOptions& options,
                 platform::ScriptedDialogs& dialogs, std::ostream& err);
bool ReportUnansweredDialog(const platform::ScriptedDialogs& dialogs, std::ostream& err);

}  // namespace kel
