// Fuzz target: the "%%%" tokens of the dialog texts and of the window
// caption template (both from the game's files), on arbitrary CP932 text.
// The expansion steps over double-byte characters whole (a token is never
// found inside one), so with values that hold no "%" a second pass changes
// nothing; the dialog text converts to UTF-8 for the screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/frame_clock.h"
#include "shell/text_tokens.h"
#include "text/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string dialog = kel::ReplaceTokens(text, {{"%%%app", "Game"}, {"%%%n", "\n\r"}});
  if (kel::ReplaceTokens(dialog, {{"%%%app", "Game"}, {"%%%n", "\n\r"}}) != dialog)
    __builtin_trap();
  (void)kel::text::Cp932ToUtf8(dialog);

  // The caption as the frame clock makes it once a second: frame limits
  // from none to far past the range, as a settings file may give them.
  kel::CaptionStats stats;
  std::string caption;
  const int limit = size > 0 ? static_cast<int8_t>(data[0]) * 8 : 40;
  if (!stats.AddTick(1001, 12, limit, text, caption)) __builtin_trap();
  if (kel::ReplaceTokens(caption, {{"%%%fps", "1"}, {"%%%limit", "2"}, {"%%%cpu", "3"}}) != caption)
    __builtin_trap();
  return 0;
}
