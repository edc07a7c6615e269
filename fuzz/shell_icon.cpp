// Fuzz target: icon files (the directory, PNG pictures and bitmaps with
// their transparency masks), and the scripted input and answer files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/scripted_dialogs.h"
#include "platform/headless/scripted_input.h"
#include "shell/icon_file.h"
#include "shell/key_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kel::DecodedImage icon = kel::DecodeIcon({data, size});
  if (icon.ok() &&
      icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height))
    __builtin_trap();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::map<int, std::vector<kel::platform::ScriptedEvent>> events;
  kel::platform::ParseScriptedInput(text, kel::ScancodeOfVirtualKey, events, nullptr);
  kel::platform::ScriptedDialogs answers;
  answers.Parse(text, nullptr);
  return 0;
}
