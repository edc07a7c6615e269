// A tick of play with a choice on screen:
//   BM_ButtonWaitTick  the interpreter waiting for a button choice among 40
//                      buttons (120 x 40 animations with their hover, click,
//                      check and lock looks, and a hit area) that all lie
//                      under the pointer, which wanders a pixel a tick: the
//                      tick's input (bindings, hover tracking over the
//                      buttons), run modes, timers, the update pass, then the
//                      frame queued on the band renderer and composed.
//   /1: the same with the pointer off the buttons every other tick, so
//       that every button changes its look and the frame its bands.
// The anchor is the frame budget itself, 25 ms (FPSLimit 40) of one core:
// vs_anchor is our ticks per second over the 40 a second the budget allows,
// so 10 means a tick costs a tenth of the frame; share_of_frame is the
// tick's time over the frame's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "fixtures/fake_picture_host.h"
#include "graphics/anim_file.h"
#include "graphics/argb8888.h"
#include "graphics/cell_draw.h"
#include "graphics/png_encode.h"
#include "objects/kel_objects.h"
#include "objects/message_layer.h"
#include "platform/disk_file_system.h"
#include "script/interpreter.h"
#include "script/script_context.h"

namespace kel {
namespace {

constexpr int kButtons = 40;
constexpr int kW = 120, kH = 40;
constexpr int kTickMs = 25;
constexpr double kFrameBudgetSeconds = 0.025;

struct Host : MessageHost {
  TFontSlots fonts;
  TFontSlots& Fonts() override { return fonts; }
};

// The pointer wanders inside the area every button covers; with leaving,
// it is outside them every other tick, so every look changes every tick.
struct Pointer : ScriptInput {
  int tick = 0;
  bool leaving = false;
  int32_t PointerX() override { return leaving && tick % 2 ? 40 : 400 + tick % 2; }
  int32_t PointerY() override { return 300; }
};

// A button's animation: its looks each draw the picture, with a hit area.
std::vector<uint8_t> ButtonFile(const std::vector<uint8_t>& png) {
  anim::AnimKey draw = anim::ClearedKey(0);
  draw.draw = anim::kDrawImage;
  draw.src = {0, 0, kW, kH};
  draw.dst = {0, 0, kW, kH};
  anim::AnimKey hit = anim::ClearedKey(0);
  hit.draw = anim::kDrawHit;
  hit.dst = {0, 0, kW, kH};
  anim::AnimFile f;
  for (const char* name : {"normal", "*OnMouse", "*OffMouse", "*OnClick", "*OffClick",
                           "*OnCheck", "*OffCheck", "*OnLock", "*OffLock"})
    f.motions.push_back({name, {{"parent", {anim::ClearedKey(0)}}, {"face", {draw}}, {"hit", {hit}}}});
  f.images = {{"ImgDat0", 3, png}};
  return anim::WriteAbmp10(f).bytes;
}

struct ChoiceScene {
  ChoiceScene() {
    screen.SetSize(800, 600);
    cells.SetTarget(&screen);
    std::vector<uint32_t> px(static_cast<size_t>(kW) * kH, 0xE0406080);
    TARGB8888 picture;
    picture.AssignPixels(kW, kH, px);
    const std::vector<uint8_t> file = ButtonFile(EncodePng(picture));
    pictures.files["button.b"] = std::string(file.begin(), file.end());
    ObjectEnvironment env;
    env.Layers = &factory;
    script.SetObjectManager(std::make_unique<TKelObjects>(env));
    script.SetInput(&pointer);
    script.Init();
    script.ExecuteLine("\\gvar,btn,b(40)");
    for (int i = 0; i < kButtons; ++i) {
      // Spread over 100 x 30 pixels around the pointer, all of them under it.
      const int x = 290 + (i * 7) % 100, y = 270 + (i * 11) % 30;
      for (const std::string& line :
           {"\\scp,b(" + std::to_string(i) + ")", std::string("\\l,\"button.b\""),
            "\\p," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(i),
            "\\ui," + std::to_string(i), std::string("\\e")})
        script.ExecuteLine(line);
    }
    script.ExecuteLine("\\btn");
    for (int i = 0; i < 4; ++i) Tick();
  }
  void Tick() {
    ++pointer.tick;
    script.Step(kTickMs, true);
    script.DrawFrame(false, true);
    cells.ComposeFrame(0xFF000000, false);
  }

  TARGB8888 screen;
  TARGB8888CellDraw cells;
  test::FakePictureHost pictures;
  Host messages;
  MessageLayerFactory factory{cells, pictures, messages};
  Pointer pointer;
  platform::DiskFileSystem disk;
  StorageContext storage{disk};
  ScriptContext context{storage};
  TKelScript script{context};
};

void BM_ButtonWaitTick(benchmark::State& state) {
  ChoiceScene scene;
  scene.pointer.leaving = state.range(0) != 0;
  if (scene.script.WaitState != kWaitButton) state.SkipWithError("the script does not wait");
  if (scene.screen.Pixel(400, 300) == 0xFF000000) state.SkipWithError("no button is drawn");
  for (auto _ : state) scene.Tick();
  kel::bench::SetVsAnchor(state, kFrameBudgetSeconds);
  // The tick's time as a share of the frame (at most 0.1 wanted).
  const double perTick = kel::bench::SecondsPerCall([&] { scene.Tick(); });
  state.counters["share_of_frame"] = perTick / kFrameBudgetSeconds;
  state.SetLabel(scene.pointer.leaving
                     ? "40 buttons, the pointer on and off them every tick, against 25 ms"
                     : "40 buttons under the pointer, against a 25 ms frame");
}
BENCHMARK(BM_ButtonWaitTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kel

BENCHMARK_MAIN();
