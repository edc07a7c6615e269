#include "shell/run_command.h"

#include <iostream>
#include <memory>

#include "shell/headless_run.h"

namespace kel {

namespace {

// Options of `kel run`; the play form shares the game folder.
struct RunOptions {
  HeadlessOptions headless;
  std::string gameDir = ".";
  bool headlessFlag = false;
};

}  // namespace

void RegisterRunCommands(CLI::App& app, std::function<int()>& action) {
  auto options = std::make_shared<RunOptions>();
  auto* run = app.add_subcommand("run", "run a game");
  run->add_flag("--headless", options->headlessFlag,
                "no window or sound device; virtual clock, no real sleeps");
  run->add_option("--frames", options->headless.frames, "stop after N ticks")
      ->check(CLI::Validator(
          [](std::string& v) {
            return (!v.empty() && v[0] != '-') ? std::string() : "must be 0 or more";
          },
          "N>=0"));
  run->add_option("--tick-ms", options->headless.tickMs,
                  "virtual milliseconds per tick (default 25: 40 frames per second)")
      ->check(CLI::Range(1, 500));
  run->add_option("--dump-vars", options->headless.dumpVars,
                  "at exit, every variable element, one per line");
  run->add_flag("--loose-scripts", options->headless.looseScripts,
                "development: .s files are read as loose files too, and a game folder "
                "without packs or mount.dat starts");
  run->add_option("GAME_DIR", options->gameDir, "the game folder (default: the current folder)");
  // Until the window and sound exist every run is headless.
  run->callback([&action, options] {
    action = [options] {
      options->headless.gameDir = options->gameDir;
      return RunHeadless(options->headless, std::cerr);
    };
  });

  // `kel [GAME_DIR]`: plays the game; for now the same as a headless run.
  app.add_option("GAME_DIR", options->gameDir, "play the game in GAME_DIR");
  app.callback([&action, options] {
    if (action) return;
    action = [options] {
      HeadlessOptions play;
      play.gameDir = options->gameDir;
      return RunHeadless(play, std::cerr);
    };
  });
}

}  // namespace kel
