// The interpreter on an arbitrary start script: control flow, jumps,
// subroutines, declarations and \cal run for a few ticks. Nothing may crash,
// hang or touch memory outside its records, whatever the script does. The
// script is read from an in-memory archive: nothing is written per input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/disk_file_system.h"
#include "script/interpreter.h"
#include "storage/archive.h"
#include "storage/storage_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without an engine folder the lookup sees the mounted archive only, and
  // the error log, without a folder, keeps its lines in memory.
  kel::platform::DiskFileSystem disk;
  kel::StorageContext storage(disk);
  kel::ScriptContext context(storage);
  auto files = std::make_unique<kel::MemoryArchive>();
  std::string script = "@@TOP\r\n";
  script.append(reinterpret_cast<const char*>(data), size);
  files->Add("Startup.s", script);
  storage.files.MountArchive(0, std::move(files));
  kel::TKelScript interpreter(context);
  interpreter.Init();
  interpreter.StartGame("Startup.s");
  for (int tick = 0; tick < 8 && !interpreter.ErrorFlag(); ++tick) interpreter.Step(25, true);
  return 0;
}
