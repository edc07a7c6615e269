// The key=value reader and the settings parsers on arbitrary text; writing
// the list back and reading it again gives the same values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/key_value.h"
#include "storage/system_config.h"
#include "text/split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kel::KeyValueList kv(text);
  kel::KeyValueList again(kv.Text());
  for (const char* key : {"FullScreen", "key[0]", "act[0]", "mount", "0"})
    if (kv.Get(key) != again.Get(key)) __builtin_trap();
  kv.Set("FullScreen", "1");
  kv.Remove("mount");
  (void)kv.Text();
  kel::MemoryStream s(text);
  kel::TSystemData r;
  kel::ReadGameSettings(r, s);
  kel::ReadPlayerSettings(r, s);
  kel::ReadVoiceGroups(r, s);
  kel::VoiceGroupOf(r, "a");
  kel::ParseSettingInt(text);
  kel::text::SplitList(',', text, true, 3, true);
  return 0;
}
