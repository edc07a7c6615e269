/*
 * Plays a game on the virtual machine of HeadlessMachine. RunHeadless reads the input script and
 * the dialog answers first, so a bad file ends the run with 1 before a session exists. Each turn
 * of its loop then moves clock, sound and input by one tick, lets the session handle events and
 * tick, and passes the result to the outputs. The status gathered on the way goes through the
 * outputs' Finish before the sound file is written.
 */
#include "shell/headless_run.h"

#include <ostream>

#include "platform/clock.h"
#include "platform/end_signals.h"
#include "script/interpreter.h"
#include "shell/kel_system.h"
#include "shell/key_table.h"
#include "shell/run_outputs.h"

namespace kel {

namespace {

// Reads --input or --answers. False with the message on err.
bool ReadScriptedFile(platform::FileSystem& fs, const std::filesystem::path& file,
                      std::string& text, std::ostream& err) {
  std::vector<uint8_t> bytes;
  if (!fs.ReadFile(file, bytes)) {
    err << "kel run: cannot read " << file.string() << "\n";
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

void HeadlessMachine::BeginTick(int64_t tick, int tickMs) {
  clock.Advance(static_cast<uint64_t>(tickMs));
  audio.Advance(static_cast<uint32_t>(tickMs));
  // Ticks beyond INT32_MAX stay at that number instead of wrapping to a negative one. The
  // display's state is set after this call, so a focus event counts in its own tick.
  input.BeginTick(static_cast<int>(std::min<int64_t>(tick, INT32_MAX)));
  // A scripted loss of focus makes the display inactive, as a window is
  // while another program is in front.
  display.SetActive(input.Focused());
}

bool ReadAnswers(platform::FileSystem& fs, const RunOptions& options,
                 platform::ScriptedDialogs& dialogs, std::ostream& err) {
  if (options.answersFile.empty()) return true;
  std::string text, why;
  if (!ReadScriptedFile(fs, options.answersFile, text, err)) return false;
  if (!dialogs.Parse(text, &why)) {
    err << "kel run: --answers " << options.answersFile.string() << ": " << why << "\n";
    return false;
  }
  return true;
}

bool ReportUnansweredDialog(const platform::ScriptedDialogs& dialogs, std::ostream& err) {
  if (!dialogs.Failed()) return false;
  err << "kel run: the dialog " << dialogs.FailedKey()
      << " came up with no answer for it in --answers (" << dialogs.failure() << ")\n";
  return true;
}

int RunHeadless(const RunOptions& options, std::ostream& err) {
  platform::InstallEndSignals();
  // Declared before the session, which holds pointers into it, and so destroyed after it.
  HeadlessMachine m;
  m.audio.SetCapture(!options.dumpAudio.empty());

  std::map<int, std::vector<platform::ScriptedEvent>> events;
  if (!options.inputFile.empty()) {
    std::string text, why;
    if (!ReadScriptedFile(m.disk, options.inputFile, text, err)) return 1;
    if (!platform::ParseScriptedInput(text, ScancodeOfVirtualKey, events, &why)) {
      err << "kel run: --input " << options.inputFile.string() << ": " << why << "\n";
      return 1;
    }
  }
  // Must come before Platform(), which takes the address of this input's pad.
  m.input = platform::ScriptedInput(std::move(events));
  if (!ReadAnswers(m.disk, options, m.dialogs, err)) return 1;

  GameSession session(options, m.Platform(), err);
  RunOutputs outputs(options, m.disk, err);
  int status = 0;
  if (session.Start()) {
    // A failed load keeps the loop from running a single tick, but the outputs are still begun,
    // ended and finished.
    if (!session.LoadBeforeFirstTick()) status = 2;
    outputs.BeginTicks();
    const int tickMs = options.tickMs > 0 ? options.tickMs : session.FrameTimeMs();
    // Ticks count from 1: with frames at 3 the loop runs 1, 2 and 3 and breaks at 4, and with 0 it
    // runs none. A negative count means no limit but the cap, and reaching the cap leaves the
    // status as it is.
    for (int64_t tick = 1; status == 0 && !platform::EndSignalled(); ++tick) {
      if (options.frames >= 0 && tick > options.frames) break;
      if (options.frames < 0 && tick > kHeadlessTickCap) {
        err << "kel run: stopped after " << kHeadlessTickCap << " ticks: the script did not end\n";
        break;
      }
      m.BeginTick(tick, tickMs);
      const bool open = session.HandleEvents();
      // A closed window skips the tick itself, yet the outputs and saves due for it are still
      // handled before the loop ends below.
      const int state = open ? session.Tick() : kStateExit;
      outputs.AfterTick(tick, m.display, session.presents());
      if (!session.SaveAfterTick(tick)) {
        status = 2;
        break;
      }
      if (ReportUnansweredDialog(m.dialogs, err)) {
        status = 2;
        break;
      }
      if (!open || session.failed() || state == kStateExit || session.labelReached()) break;
      if (options.frames < 0) {
        // Without a tick count the run ends with the script, or on the
        // error screen once it has been shown.
        if (state == kStateScriptError) break;
        if (state == kStatePlay && session.script().AtScriptEnd()) break;
      }
    }
    outputs.EndTicks();
  }
  // Also reached when Start failed; status is still 0 then, so the session is handed over as well.
  status = outputs.Finish(session, status);
  if (!options.dumpAudio.empty()) {
    std::string why;
    if (!m.audio.WriteWav(m.disk, options.dumpAudio, &why)) {
      err << "kel run: --dump-audio: " << why << "\n";
      // An earlier failure keeps its own status; only a run that was good so far turns into 2.
      if (status == 0) status = 2;
    }
  }
  outputs.Stats(session);
  return status;
}

}  // namespace kel
