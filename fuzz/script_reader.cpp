// The script reader on arbitrary bytes: a script (comments, labels, includes
// of itself, long lines, double-byte characters cut at the end) read command
// by command with the line transformations on, and the reader's block of a
// saved game.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "script/error_log.h"
#include "script/reader.h"
#include "storage/game_files.h"

namespace {

void Setup() {
  static bool done = [] {
    auto dir = std::filesystem::temp_directory_path() / "kel-fuzz-script-reader";
    std::filesystem::create_directories(dir);
    kel::SetEngineFolder(dir);
    kel::SetErrorLogFolder(dir);
    kel::SetLooseScripts(true);
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  kel::TKelReader reader;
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
  kel::TKelReader restored;
  restored.LoadFromStream(saved);
  kel::MemoryStream out;
  reader.SaveToStream(out);
  out.Seek(0);
  restored.LoadFromStream(out);
  kel::ClearLoggedErrors();
  kel::SetErrorFlag(false);
  return 0;
}
