// Fuzz target: an arbitrary start script through the real object command
// sets (math, file, rep, path, snd and dsnd over a headless sound device, and
// every other kind the registry knows), reading its files from an in-memory
// archive that also holds a text file, a picture, a tone in Ogg Vorbis and a
// second script. Nothing may crash, hang, or touch memory outside its records,
// whatever the script asks of its objects; nothing is written per input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/sound.h"
#include "audio/sound_device.h"
#include "fixtures/ogg_writer.h"
#include "graphics/png_encode.h"
#include "objects/sound_channels.h"
#include "platform/disk_file_system.h"
#include "platform/headless/headless_audio.h"
#include "script/interpreter.h"
#include "shell/engine_context.h"
#include "shell/engine_members.h"
#include "storage/archive.h"

namespace {

// A fifth of a second of a tone, loop points included.
const std::string& Ogg() {
  static const std::string ogg = [] {
    kel::test::OggSpec spec;
    spec.seconds = 0.2;
    spec.comments = {"COMMENT=*loop,0,0.05,0.15,1"};
    return kel::test::MakeOgg(spec);
  }();
  return ogg;
}

const std::string& Png() {
  static const std::string png = [] {
    const uint32_t px[4] = {0xFF000000u, 0x80FF0000u, 0xFF00FF00u, 0x000000FFu};
    const std::vector<uint8_t> b = kel::EncodePngPixels(2, 2, px, true);
    return std::string(b.begin(), b.end());
  }();
  return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without an engine folder the lookup sees the mounted archive only, and
  // the error log, without a folder, keeps its lines in memory.
  kel::platform::DiskFileSystem disk;
  kel::EngineContext context(disk);
  auto files = std::make_unique<kel::MemoryArchive>();
  std::string script = "@@TOP\r\n";
  script.append(reinterpret_cast<const char*>(data), size);
  files->Add("Startup.s", script);
  files->Add("sub\\other.s", "@@sub\r\n\\cal,ResultInt=7\r\n\\ret\r\n@@other\r\n\\cal,ResultInt=8\r\n");
  files->Add("sub\\data.txt", "Name=Alice\r\nAge=42\r\nplain line\r\n");
  files->Add("se\\tone.ogg", Ogg());
  files->Add("bgm\\tone.ogg", Ogg());
  files->Add("bg\\pic.png", Png());
  context.storage.files.MountArchive(0, std::move(files));

  kel::platform::HeadlessAudioOut audio;
  kel::SoundDevice device(audio);
  if (!device.Start(nullptr)) __builtin_trap();
  {
    kel::TSound sound(context.audio, device, 0x20000);  // the default stream length
    kel::ScriptSoundView view(sound);
    kel::ObjectEnvironment objects;
    objects.StreamChannels = view.Streams();
    objects.BufferedChannels = view.Effects();
    objects.Files = &context.storage.files;
    kel::TKelScript interpreter(context.script);
    interpreter.SetSound(&view);
    interpreter.SetObjectManager(kel::MakeObjectManager(objects));
    interpreter.Init();
    interpreter.StartGame("Startup.s");
    for (int tick = 0; tick < 8 && !interpreter.ErrorFlag(); ++tick) {
      audio.Advance(25);
      interpreter.Step(25, true);
    }
  }
  device.Shutdown();
  return 0;
}
