// Two games in one process, their ticks taking turns: each leaves the same
// variables, frame and sound as when it runs alone in a `kel` process of its
// own. The games use the same file names with other contents, so a file
// lookup, picture or sound cache, random table, search folder or setting
// shared between the two engines shows as a difference.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "fixtures/game_run.h"
#include "fixtures/ogg_writer.h"
#include "fixtures/png_writer.h"
#include "fixtures/temp_dir.h"
#include "shell/game_session.h"
#include "shell/headless_run.h"
#include "shell/kel_system.h"
#include "shell/run_outputs.h"

namespace kel {
namespace {

namespace fs = std::filesystem;

constexpr int kTicks = 30;
constexpr int kTickMs = 50;

void WriteGame(const test::TempDir& game, int variant) {
  const uint32_t colour = variant == 0 ? 0xFFFF0000u : 0xFF0000FFu;
  game.Write("pic.png", test::WritePng(64, 48, std::vector<uint32_t>(64 * 48, colour)));
  game.Write("bg/pic.png", test::WritePng(16, 16, std::vector<uint32_t>(256, 0xFF00FF00u)));
  test::OggSpec tone;
  tone.seconds = 0.5;
  tone.freq = variant == 0 ? 440 : 660;
  game.Write("bgm/a.ogg", test::MakeOgg(tone));
  game.Write("data.txt", variant == 0 ? "k=1\n" : "k=2\n");
  game.Write("System/etc/Game.dat",
             variant == 0 ? "GameTitle=one\r\nScreenWidth=800\r\nScreenHeight=600\r\n"
                          : "GameTitle=two\r\nScreenWidth=640\r\nScreenHeight=480\r\n");
  std::string script =
      "@@TOP\n\\gvar,int,r,k\n\\gvar,str,t\n\\gvar,img,p,q\n\\gvar,file,f\n"
      "\\scp,p\n\\l,\"pic.png\"\n\\p," + std::to_string(10 + 100 * variant) + ",20,0,0\n\\e\n"
      "\\scp,snd(0)\n\\l,\"bgm\\a.ogg\"\n\\p,0\n"
      "\\scp,f\n\\l,\"data.txt\"\n\\g,\"k\"\n\\cal,k=ResultInt\n"
      "\\scp,math\n";
  for (int i = 0; i <= variant; ++i) script += "\\rnd,1000\n";
  script += "\\cal,r=ResultInt\n";
  // Only the first game looks in a search folder: the second must not.
  if (variant == 0) script += "\\scp,path\n\\a,\"bg\\\"\n";
  script += "\\scp,q\n\\l,\"pic.png\"\n\\p,300,300,0,0\n\\e\n";
  test::WriteStartupScript(game, script);
}

struct Outputs {
  std::string vars, frame, audio;
};

Outputs ReadOutputs(const fs::path& folder) {
  return {test::ReadFileBytes(folder / "vars.txt"), test::ReadFileBytes(folder / "frame.png"),
          test::ReadFileBytes(folder / "mix.wav")};
}

RunOptions OptionsFor(const fs::path& game, const fs::path& out) {
  RunOptions o;
  o.gameDir = game;
  o.headless = true;
  o.looseScripts = true;
  o.frames = kTicks;
  o.tickMs = kTickMs;
  o.dumpVars = out / "vars.txt";
  o.dumpFrames = {{kTicks, out / "frame.png"}};
  o.dumpAudio = out / "mix.wav";
  return o;
}

// One headless game run in this process, a tick at a time (as `kel run
// --headless` runs it).
SessionPlatform CapturingPlatform(HeadlessMachine& m) {
  m.audio.SetCapture(true);
  return m.Platform();
}

struct InProcessRun {
  InProcessRun(const fs::path& game, const fs::path& out)
      : options(OptionsFor(game, out)),
        session(options, CapturingPlatform(machine), err),
        outputs(options, machine.disk, err) {}

  bool Start() {
    if (!session.Start()) return false;
    outputs.BeginTicks();
    return true;
  }
  void Tick(int64_t tick) {
    machine.BeginTick(tick, kTickMs);
    const int state = session.HandleEvents() ? session.Tick() : kStateExit;
    outputs.AfterTick(tick, machine.display, session.presents());
    ASSERT_NE(state, kStateExit) << err.str();
    ASSERT_FALSE(session.failed()) << err.str();
  }
  int Finish() {
    outputs.EndTicks();
    const int status = outputs.Finish(session, 0);
    std::string why;
    EXPECT_TRUE(machine.audio.WriteWav(machine.disk, options.dumpAudio, &why)) << why;
    return status;
  }

  RunOptions options;
  HeadlessMachine machine;
  std::ostringstream err;
  GameSession session;
  RunOutputs outputs;
};

TEST(TwoSessions, GamesTakingTurnsInOneProcessRunAsEachDoesAlone) {
  test::TempDir alone[2], together[2], out;
  Outputs expected[2];
  for (int v = 0; v < 2; ++v) {
    WriteGame(alone[v], v);
    WriteGame(together[v], v);
    const fs::path folder = out.path() / ("alone" + std::to_string(v));
    fs::create_directories(folder);
    const RunOptions o = OptionsFor(alone[v].path(), folder);
    const test::RunResult r = test::RunKel(
        {"run", "--headless", "--loose-scripts", "--frames", std::to_string(kTicks), "--tick-ms",
         std::to_string(kTickMs), "--dump-vars", o.dumpVars.string(), "--dump-frame",
         std::to_string(kTicks) + ":" + o.dumpFrames[0].file.string(), "--dump-audio",
         o.dumpAudio.string(), alone[v].path().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    expected[v] = ReadOutputs(folder);
    ASSERT_FALSE(expected[v].vars.empty());
    ASSERT_FALSE(expected[v].frame.empty());
    ASSERT_FALSE(expected[v].audio.empty());
  }
  // The games differ in everything compared.
  ASSERT_NE(expected[0].vars, expected[1].vars);
  ASSERT_NE(expected[0].frame, expected[1].frame);
  ASSERT_NE(expected[0].audio, expected[1].audio);

  std::unique_ptr<InProcessRun> runs[2];
  for (int v = 0; v < 2; ++v) {
    const fs::path folder = out.path() / ("together" + std::to_string(v));
    fs::create_directories(folder);
    runs[v] = std::make_unique<InProcessRun>(together[v].path(), folder);
  }
  // The second starts after the first has begun: its start-up must not
  // disturb the first, nor see what the first has loaded.
  ASSERT_TRUE(runs[0]->Start()) << runs[0]->err.str();
  runs[0]->Tick(1);
  ASSERT_TRUE(runs[1]->Start()) << runs[1]->err.str();
  for (int64_t tick = 1; tick <= kTicks; ++tick) {
    if (tick > 1) runs[0]->Tick(tick);
    runs[1]->Tick(tick);
  }
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE("game " + std::to_string(v));
    EXPECT_EQ(runs[v]->Finish(), 0) << runs[v]->err.str();
    const Outputs got = ReadOutputs(out.path() / ("together" + std::to_string(v)));
    EXPECT_EQ(got.vars, expected[v].vars);
    EXPECT_TRUE(got.frame == expected[v].frame);
    EXPECT_TRUE(got.audio == expected[v].audio);
  }
}

}  // namespace
}  // namespace kel
