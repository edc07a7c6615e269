// A game run tick by tick against a scripted player (clicks and keys by
// tick), stream channels whose sounds advance with the clock, and an object
// table that records the elapsed times of its update passes.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "script/script_runner.h"
#include "script/variable_table.h"

namespace kel::test {

// The player's input by tick: left clicks at the pointer, and any input
// code pressed, clicked or repeating.
struct Player : ScriptInput {
  int tick = 0;
  std::set<int> clicks;  // left clicks
  std::map<int, std::set<int>> pressed, clicked, repeating;
  static bool In(const std::map<int, std::set<int>>& m, int tick, int code) {
    auto it = m.find(tick);
    return it != m.end() && it->second.count(code) > 0;
  }
  bool Clicked(int code) override {
    return (code == 256 && clicks.count(tick) > 0) || In(clicked, tick, code);
  }
  bool Pressed(int code) override { return In(pressed, tick, code); }
  bool Repeating(int code) override { return In(repeating, tick, code); }
  int32_t PointerX() override { return 10; }
  int32_t PointerY() override { return 10; }
};

// Stream channels whose sound plays from a tick on at 1 ms per ms.
struct Sound : ScriptSound {
  int channels = 8;
  std::map<int, int32_t> position;  // channel -> ms heard; absent: stopped
  bool voice = false;
  std::vector<std::vector<int>> fades;
  bool StreamPlaying(int c) const override { return position.count(c) > 0; }
  int32_t StreamPositionMs(int c) const override {
    auto it = position.find(c);
    return it == position.end() ? 0 : it->second;
  }
  int StreamChannelCount() const override { return channels; }
  bool VoicePlaying() const override { return voice; }
  void FadeStream(int c, int volume, int ms) override { fades.push_back({c, volume, ms}); }
  void Advance(int ms) {
    for (auto& [c, p] : position) p += ms;
  }
};

// The elapsed times the object passes were given.
struct Objects : ScriptObjectManager {
  std::vector<int32_t> updates;
  int skipStatesApplied = 0;
  void UpdateAll(int32_t, int32_t elapsed, GroupSet) override { updates.push_back(elapsed); }
  void ApplySkipStateAll() override { ++skipStatesApplied; }
};

// A layer of the interpreter's own (cursors, the scene-skip picture) with
// the motions named, recording what it is asked.
struct Layer : ScriptLayer {
  std::set<std::string> motions;
  std::vector<std::pair<std::string, bool>> set;  // motion, forced
  int shown = 0, updates = 0, applied = 0;
  bool HasMotion(std::string_view name) const override {
    return motions.count(std::string(name)) > 0;
  }
  void SetMotionByName(std::string_view name, bool force) override {
    set.emplace_back(std::string(name), force);
  }
  void ShowFromStart() override { ++shown; }
  void Update(int32_t, int32_t) override { ++updates; }
  void ApplyDeferred() override { ++applied; }
};

// A game whose "@@TOP" holds body followed by "\cal,done=1"; it runs tick
// by tick (25 ms by default) with the player's clicks and keys.
class Game {
 public:
  // start false: the caller sets things up, then calls Start.
  explicit Game(const std::string& body, int tickMs = 25, bool start = true)
      : run_("@@TOP\n" + body + "\n\\cal,done=1\n"), tickMs_(tickMs) {
    auto o = std::make_unique<Objects>();
    objects = o.get();
    run_.script.SetObjectManager(std::move(o));
    run_.script.SetInput(&player);
    run_.script.SetSound(&sound);
    run_.script.Init();
    run_.script.Calc().GlobalVars.Declare("done", "", false, kVarAllFlags, kValueInteger, 0, 1, 1,
                                          1, 1);
    if (start) Start();
  }
  void Start() { run_.script.StartGame("Startup.s"); }
  // The settings the interpreter reads (bindings, auto-mode times).
  TSystemData& Settings() { return run_.script.Context().storage.settings.active; }
  ScriptFolder& Folder() { return run_.folder; }
  // One tick; true once the command after the waits has run.
  bool Tick() {
    player.tick = ++tick;
    run_.script.Step(tickMs_, true);
    sound.Advance(tickMs_);
    return Done();
  }
  bool Done() { return run_.Int("done") == 1; }
  // The tick in which the last command ran, or 0 within limit ticks.
  int DoneAt(int limit = 400) {
    while (tick < limit)
      if (Tick()) return tick;
    return 0;
  }
  void TicksTo(int last) {
    while (tick < last) Tick();
  }
  int32_t Int(const char* name) { return run_.Int(name); }
  TKelScript& s() { return run_.script; }

  Player player;
  Sound sound;
  Objects* objects = nullptr;
  int tick = 0;

 private:
  ScriptRun run_;
  int tickMs_;
};

}  // namespace kel::test
