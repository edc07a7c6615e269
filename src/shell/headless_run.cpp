#include "shell/headless_run.h"

#include <ostream>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_dialogs.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "script/interpreter.h"
#include "shell/game_session.h"
#include "shell/key_table.h"
#include "shell/kel_system.h"
#include "shell/run_outputs.h"

namespace kel {

bool ReadScriptedFile(const std::filesystem::path& file, std::string& text, std::ostream& err) {
  std::vector<uint8_t> bytes;
  if (!platform::DiskFileSystem().ReadFile(file, bytes)) {
    err << "kel run: cannot read " << file.string() << "\n";
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

int RunHeadless(const RunOptions& options, std::ostream& err) {
  platform::VirtualClock clock(0);
  platform::HeadlessDisplay display;
  platform::HeadlessAudioOut audio;
  audio.SetCapture(!options.dumpAudio.empty());

  std::map<int, std::vector<platform::ScriptedEvent>> events;
  if (!options.inputFile.empty()) {
    std::string text, why;
    if (!ReadScriptedFile(options.inputFile, text, err)) return 1;
    if (!platform::ParseScriptedInput(text, ScancodeOfVirtualKey, events, &why)) {
      err << "kel run: --input " << options.inputFile.string() << ": " << why << "\n";
      return 1;
    }
  }
  platform::ScriptedInput input(std::move(events));
  platform::ScriptedDialogs dialogs;
  if (!options.answersFile.empty()) {
    std::string text, why;
    if (!ReadScriptedFile(options.answersFile, text, err)) return 1;
    if (!dialogs.Parse(text, &why)) {
      err << "kel run: --answers " << options.answersFile.string() << ": " << why << "\n";
      return 1;
    }
  }

  SessionPlatform p;
  p.clock = &clock;
  p.display = &display;
  p.input = &input;
  p.dialogs = &dialogs;
  p.audio = &audio;
  GameSession session(options, p, err);
  RunOutputs outputs(options, err);
  int status = 0;
  uint64_t wallStart = 0, cpuStart = 0, wallUsed = 0, cpuUsed = 0;
  const bool started = session.Start();
  if (started) {
    // The figures of --stats are those of the game's ticks, after start-up.
    wallStart = platform::SteadyMicros();
    cpuStart = platform::ProcessCpuMicros();
    const int tickMs = options.tickMs > 0 ? options.tickMs : session.FrameTimeMs();
    for (int64_t tick = 1;; ++tick) {
      if (options.frames >= 0 && tick > options.frames) break;
      if (options.frames < 0 && tick > kHeadlessTickCap) {
        err << "kel run: stopped after " << kHeadlessTickCap << " ticks: the script did not end\n";
        break;
      }
      clock.Advance(static_cast<uint64_t>(tickMs));
      audio.Advance(static_cast<uint32_t>(tickMs));
      input.BeginTick(static_cast<int>(std::min<int64_t>(tick, INT32_MAX)));
      const bool open = session.HandleEvents();
      const int state = open ? session.Tick() : kStateExit;
      outputs.AfterTick(tick, display);
      if (dialogs.Failed()) {
        err << "kel run: the dialog " << dialogs.FailedKey()
            << " came up with no answer for it in --answers (" << dialogs.failure() << ")\n";
        status = 2;
        break;
      }
      if (!open || session.failed() || state == kStateExit) break;
      if (options.frames < 0) {
        // Without a tick count the run ends with the script, or on the
        // error screen once it has been shown.
        if (state == kStateScriptError) break;
        if (state == kStatePlay && session.script().AtScriptEnd()) break;
      }
    }
  }
  if (started) {
    wallUsed = platform::SteadyMicros() - wallStart;
    cpuUsed = platform::ProcessCpuMicros() - cpuStart;
  }
  if (status == 0) status = session.Status();
  status = outputs.Finish(session, status);
  session.Shutdown();
  if (!options.dumpAudio.empty()) {
    std::string why;
    if (!audio.WriteWav(options.dumpAudio, &why)) {
      err << "kel run: --dump-audio: " << why << "\n";
      if (status == 0) status = 2;
    }
  }
  if (options.stats && started)
    outputs.Stats(session, wallUsed, cpuUsed);
  return status;
}

}  // namespace kel
