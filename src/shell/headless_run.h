// The first driver of the interpreter: runs a game folder headless, tick by
// tick on a virtual clock, until the script ends, a script error is reported
// or the given number of ticks has run. The shell's own driver replaces this
// one; the interpreter does not change with it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace kel {

struct HeadlessOptions {
  std::filesystem::path gameDir = ".";
  int64_t frames = -1;  // ticks to run; -1: until the script ends
  int32_t tickMs = 25;  // virtual milliseconds per tick
  std::filesystem::path dumpVars;  // empty: no dump
  bool looseScripts = false;
};

// Without a tick count a run stops after this many ticks even when the script
// never ends (a wait for input that never comes, an endless loop).
inline constexpr int64_t kHeadlessTickCap = 100000;

// Exit status: 0 normal end or the tick count reached, 2 fatal start-up
// failure, 3 a script error was reported (its logged lines also go to err,
// as UTF-8).
int RunHeadless(const HeadlessOptions& options, std::ostream& err);

}  // namespace kel
