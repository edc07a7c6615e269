/*
 * Runs the game in a window from the instance lock to the exit status. It sets up the platform,
 * builds a session on it and repeats events, tick, outputs and wait until something ends the loop.
 * The session gets pointers to locals declared before it, so they outlive it and this order must
 * stay.
 */
#include "shell/window_run.h"

#include <ostream>

#include "platform/disk_file_system.h"
#include "platform/end_signals.h"
#include "platform/headless/scripted_dialogs.h"
#include "platform/instance_lock.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/game_session.h"
#include "shell/headless_run.h"
#include "shell/kel_system.h"
#include "shell/message_table.h"
#include "shell/run_outputs.h"
#include "text/cp932.h"

namespace kel {

int RunWindowed(const RunOptions& options, std::ostream& err) {
  // Before anything else: one copy of a game per user. The kernel drops the
  // lock with the process, however it ends.
  platform::InstanceLock lock;
  std::string why;
  switch (lock.Acquire(options.gameDir, &why)) {
    case platform::InstanceLock::Result::kHeldElsewhere:
      err << "kel: " << options.gameDir.string() << " is being played already\n";
      return 2;
    case platform::InstanceLock::Result::kError:
      // A check that could not be made only warns; just a lock held elsewhere keeps the game from
      // starting.
      err << "kel: no single-instance check (" << why << ")\n";
      break;
    case platform::InstanceLock::Result::kAcquired:
      break;
  }

  // SIGTERM, SIGINT and SIGHUP close the game as "exit" would, without the
  // close question.
  platform::InstallEndSignals();
  platform::DiskFileSystem disk;
  platform::ScriptedDialogs scripted;
  // Done before the window is created, so a run whose answers cannot be read ends without opening
  // one.
  if (!ReadAnswers(disk, options, scripted, err)) return 1;

  std::unique_ptr<platform::SdlPlatform> sdl = platform::SdlPlatform::Create(&why);
  if (!sdl) {
    // No display to show a dialog on: the failure is said on standard error.
    MessageTable messages;
    messages.LoadFromGameFolder(disk, options.gameDir);
    err << msg::kDirectDrawError << ": "
        << text::Cp932ToUtf8(messages.GetOrBuiltIn(msg::kDirectDrawError)) << " (" << why
        << ")\n";
    return 2;
  }
  std::unique_ptr<platform::AudioOut> audio = platform::CreateSdlAudioOut();
  if (!options.dumpFrames.empty()) sdl->window().KeepFrames(true);

  SessionPlatform p;
  p.clock = &platform::SystemClock();
  p.display = &sdl->window();
  p.input = &sdl->input();
  p.dialogs =
      options.answersFile.empty() ? static_cast<platform::DialogHost*>(&sdl->dialogs()) : &scripted;
  p.audio = audio.get();
  p.pad = &sdl->pad();
  p.windowed = true;
  p.files = &disk;
  GameSession session(options, p, err);
  RunOutputs outputs(options, disk, err);
  int status = 0;
  if (session.Start()) {
    // A failed load keeps the loop from running, but EndTicks and Finish below are still reached.
    if (!session.LoadBeforeFirstTick()) status = 2;
    outputs.BeginTicks();
    while (status == 0 && !platform::EndSignalled()) {
      // Tested before the tick: with frames at 3 the loop ends once ticks() reaches 3, and a
      // negative value sets no limit.
      if (options.frames >= 0 && session.ticks() >= options.frames) break;
      if (!session.HandleEvents()) break;
      const int64_t before = session.ticks();
      const int state = session.Tick();
      // A call to Tick may leave the count unchanged; outputs and saves follow the count, so no
      // tick number is handled twice.
      if (session.ticks() != before) {
        outputs.AfterTick(session.ticks(), sdl->window(), session.presents());
        if (!session.SaveAfterTick(session.ticks())) {
          status = 2;
          break;
        }
      }
      if (ReportUnansweredDialog(scripted, err)) {
        status = 2;
        break;
      }
      // Comes after the outputs and the save, so the last tick is still recorded, and before the
      // wait, so the end is not delayed.
      if (session.failed() || state == kStateExit || session.labelReached()) break;
      session.WaitForNextTick();
    }
    outputs.EndTicks();
  }
  // Finish receives the status so far and its return value replaces it.
  status = outputs.Finish(session, status);
  outputs.Stats(session);
  return status;
}

}  // namespace kel
