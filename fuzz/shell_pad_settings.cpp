// Fuzz target: the game pad settings "config_pad.txt" (key=value text in the
// game folder) and the pad driving the engine's input with them: whatever
// the button assignments, speed and dead zone, polls with any stick position
// and buttons keep the pointer on the window and overflow nothing. The input
// is the settings text, a NUL byte, then six bytes per poll (stick x and y,
// 16 button bits).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/headless/headless_display.h"
#include "platform/headless/scripted_input.h"
#include "platform/headless/virtual_clock.h"
#include "shell/input.h"
#include "shell/joy_to_mouse.h"

namespace {

class FuzzPad final : public kel::platform::GamePad {
 public:
  bool Poll(kel::platform::GamePadState& s) override {
    s = state;
    return true;
  }
  void SetDeadZone(int) override {}
  kel::platform::GamePadState state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const size_t split = std::min(all.find('\0'), all.size());
  const std::string_view settings = all.substr(0, split);
  std::string_view polls = all.substr(std::min(split + 1, all.size()));

  // One display for every run (its frame is 2 MB); it keeps no input state.
  static kel::platform::HeadlessDisplay& display = *[] {
    auto* d = new kel::platform::HeadlessDisplay;
    d->SetMode({800, 600, false});
    d->SetActive(true);
    return d;
  }();
  kel::platform::VirtualClock clock;
  kel::platform::ScriptedInput source;
  kel::TInput input(clock, source, &display);
  FuzzPad pad;
  kel::TJoyToMouse joy(pad, input);
  joy.LoadSettings(settings);
  uint64_t now = 0;
  for (int n = 0; polls.size() >= 6 && n < 64; ++n, polls.remove_prefix(6)) {
    int16_t x, y;
    std::memcpy(&x, polls.data(), 2);
    std::memcpy(&y, polls.data() + 2, 2);
    std::memcpy(&pad.state.buttons, polls.data() + 4, 2);
    pad.state.x = x;
    pad.state.y = y;
    now += 1 + static_cast<uint8_t>(polls[0]) * 8u;  // sooner than 15 ms to past a second
    clock.Set(now);
    joy.Update(now);
    input.Poll();
    if (input.WindowX() < 0 || input.WindowX() > 800 || input.WindowY() < 0 ||
        input.WindowY() > 600)
      __builtin_trap();
  }
  joy.ReleaseAll();
  return 0;
}
