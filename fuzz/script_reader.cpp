// The script reader on arbitrary bytes: a script (comments, labels, includes
// of itself, long lines, double-byte characters cut at the end) read command
// by command with the line transformations on, and the reader's block of a
// saved game.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/disk_file_system.h"
#include "script/reader.h"
#include "script/script_context.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No engine folder and nothing mounted: includes find nothing.
  kel::platform::DiskFileSystem disk;
  kel::StorageContext storage(disk);
  kel::ScriptContext context(storage);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kel::TKelReader reader(context);
  // The first byte picks the transformations so the fuzzer reaches them all.
  uint8_t mode = size ? data[0] : 0;
  if (mode & 1) reader.SetTextLinePrefix("\\m,");
  if (mode & 2) reader.SetEmptyLinePrefix("\\e");
  if (mode & 4) reader.AddReplacement("a", "%%%1bb", 0);
  if (mode & 8) reader.SetMacro(1, "\\x,\"");
  reader.LoadScriptBytes("fuzz.s", bytes);
  for (const auto& label : reader.Labels()) {
    reader.JumpToLabel(label.Name, 1, 0);
    (void)reader.PositionText();
  }
  reader.GotoLine(0, 0);
  for (size_t i = 0; i < reader.Lines().size() * 4 + 8 && i < 20000; ++i) (void)reader.ReadCommand();
  (void)reader.PositionText();

  kel::MemoryStream saved(bytes);
  kel::TKelReader restored(context);
  restored.LoadFromStream(saved);
  kel::MemoryStream out;
  reader.SaveToStream(out);
  out.Seek(0);
  restored.LoadFromStream(out);
  return 0;
}
