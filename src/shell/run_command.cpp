/*
 * Declares the command line and turns what was parsed into one deferred call. The options write
 * into a shared CommandOptions; the callback of `run` then parses the TICK:FILE strings, rejects
 * combinations that need --headless, and stores a closure in action. The main command's callback
 * fills action only when `run` has not. No game starts during parsing: the caller invokes action
 * afterwards.
 */
#include "shell/run_command.h"

#include <iostream>
#include <memory>

#include "platform/user_folders.h"
#include "shell/frame_dump.h"
#include "shell/headless_run.h"
#include "shell/window_run.h"

namespace kel {

namespace {

namespace fs = std::filesystem;

// The options as typed, beside the RunOptions they end up in. CLI11 keeps references to these
// fields, so the object must live as long as the app; the callbacks share its ownership.
struct CommandOptions {
  RunOptions run;
  std::string gameDir;
  std::vector<std::string> dumpFrames;
  std::vector<std::string> saveAfter;
};

// `kel` without a folder: the current folder when it holds a game, else the
// demo built beside the program.
fs::path DefaultGameFolder() {
  // The error_code overloads do not throw, so a folder that cannot be examined counts as not
  // found.
  std::error_code ec;
  if (fs::is_directory("GameData", ec) || fs::exists("Startup.s", ec)) return ".";
  const fs::path exe = platform::ExecutableFolder();
  if (!exe.empty() && fs::is_directory(exe / "demo", ec)) return exe / "demo";
  return ".";
}

// A CLI11 validator passes a value by returning an empty string. This one only turns away empty
// values and a leading minus, so "-1", the internal mark for no limit, cannot be typed; whether
// the rest is a number is left to the conversion to int64_t.
CLI::Validator kTickCount(
    [](std::string& v) {
      return (!v.empty() && v[0] != '-') ? std::string() : "must be 0 or more";
    },
    "N>=0");

}  // namespace

// action is captured by reference and must still exist when app is parsed.
void RegisterRunCommands(CLI::App& app, std::function<int()>& action) {
  auto o = std::make_shared<CommandOptions>();
  auto* run = app.add_subcommand("run", "run a game (in a window unless --headless)");
  run->add_flag("--headless", o->run.headless,
                "no window or sound device; virtual clock, no real sleeps");
  run->add_option("--frames", o->run.frames, "stop after N ticks")->check(kTickCount);
  run->add_option("--tick-ms", o->run.tickMs,
                  "headless: virtual milliseconds per tick (default: the game's frame time)")
      ->check(CLI::Range(1, 500));
  run->add_option("--input", o->run.inputFile,
                  "headless: scripted input, lines \"TICK click X Y\", \"TICK key VK\", ...");
  run->add_option("--answers", o->run.answersFile,
                  "scripted answers to dialogs, lines \"KEY ANSWER\" (e.g. \"EXIT_Text yes\")");
  // Without allow_extra_args(false) a vector option goes on taking words, and "--dump-frame
  // 5:a.png game" would swallow the game folder.
  run->add_option("--dump-frame", o->dumpFrames,
                  "write the frame shown at that tick, TICK:FILE.png (repeatable)")
      ->allow_extra_args(false);
  run->add_option("--dump-vars", o->run.dumpVars, "at exit, every variable element, one per line");
  run->add_option("--dump-audio", o->run.dumpAudio,
                  "headless: the whole sound output, 44100 Hz stereo WAV");
  run->add_flag("--loose-scripts", o->run.looseScripts,
                "development: .s files are read as loose files too, and a game folder "
                "without packs or mount.dat starts");
  run->add_option("--until-label", o->run.untilLabel,
                  "end the run in the tick the script reaches LABEL (\"@@\" may be left out)");
  run->add_option("--save-dir", o->run.saveDir,
                  "the save folder (default: SaveData in the game folder)");
  run->add_option("--save-after", o->saveAfter,
                  "save the game into NAME of the save folder after that tick, TICK:NAME "
                  "(repeatable)")
      ->allow_extra_args(false);
  run->add_option("--load", o->run.loadSlot,
                  "load the game from NAME of the save folder before the first tick");
  run->add_flag("--stats", o->run.stats,
                "at the end, ticks per second, processor time per tick (and its share of one "
                "core), the time to the first frame and, in a window, the frame pacing, on "
                "standard error");
  run->add_flag("--no-plugins", o->run.noPlugins,
                "do not load the game's plug-ins (the line filter DLL/SCRREP.so)");
  run->add_option("GAME_DIR", o->gameDir, "the game folder (default: the current folder)");
  run->callback([&action, o] {
    RunOptions& r = o->run;
    // Unlike plain `kel`, `run` does not look for the demo.
    r.gameDir = o->gameDir.empty() ? fs::path(".") : fs::path(o->gameDir);
    // The lists are rebuilt from the strings, so running the callback again does not double them.
    r.dumpFrames.clear();
    for (const std::string& d : o->dumpFrames) {
      FrameDump dump;
      std::string why;
      if (!ParseFrameDump(d, dump, &why)) throw CLI::ValidationError("--dump-frame", why);
      r.dumpFrames.push_back(dump);
    }
    r.saveAfter.clear();
    for (const std::string& d : o->saveAfter) {
      // A FrameDump serves here as a tick and a name: "20:slot" gives tick 20 and file "slot".
      FrameDump save;
      std::string why;
      if (!ParseFrameDump(d, save, &why))
        throw CLI::ValidationError("--save-after", "expected TICK:NAME with a tick from 1 on");
      r.saveAfter.push_back(save);
    }
    if (!r.headless && !r.inputFile.empty())
      throw CLI::ValidationError("--input", "scripted input needs --headless");
    if (!r.headless && !r.dumpAudio.empty())
      throw CLI::ValidationError("--dump-audio", "the sound output is written by --headless runs");
    // 0 can only mean that the option was not given, since its range starts at 1.
    if (!r.headless && r.tickMs != 0)
      throw CLI::ValidationError("--tick-ms", "a window runs on real time; use --headless");
    action = [o] {
      return o->run.headless ? RunHeadless(o->run, std::cerr) : RunWindowed(o->run, std::cerr);
    };
  });

  // `kel [GAME_DIR]`: plays the game in a window.
  app.add_option("GAME_DIR", o->gameDir, "play the game in GAME_DIR");
  app.callback([&action, o] {
    // CLI11 calls this after the subcommand's callback too; without the test, `kel run` would be
    // replaced by plain play.
    if (action) return;
    action = [o] {
      // Fresh options, so plain play runs on the defaults.
      RunOptions play;
      play.gameDir = o->gameDir.empty() ? DefaultGameFolder() : fs::path(o->gameDir);
      return RunWindowed(play, std::cerr);
    };
  });
}

}  // namespace kel
