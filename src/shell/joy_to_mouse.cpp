/*
 * Turns the pad's stick and buttons into pointer moves, keys and mouse buttons for TInput. Update
 * reads the pad at most once per 15 ms, moves the pointer by speed and elapsed time, and hands
 * Press just the buttons that differ from prevButtons_. A release is looked up in assign_ like the
 * press was, so assignments may change only after ReleaseAll, as LoadSettings does.
 */
#include "shell/joy_to_mouse.h"

#include <algorithm>
#include <string>

#include "shell/key_table.h"
#include "storage/key_value.h"

namespace kel {

namespace {

// A missing entry and one that does not parse both give the fallback.
int ReadInt(const KeyValueList& list, std::string_view key, int fallback) {
  const auto v = list.Get(key);
  const auto n = v ? ParseSettingInt(*v) : std::nullopt;
  return n ? *n : fallback;
}

}  // namespace

TJoyToMouse::TJoyToMouse(platform::GamePad& pad, TInput& input) : pad_(pad), input_(input) {
  assign_.fill(kUnassigned);
}

bool TJoyToMouse::LoadSettings(const std::optional<std::string_view>& fileText) {
  if (!fileText) return false;
  // Comes before the new assignments, or the release of a held button would go to its new key and
  // leave the old one down.
  ReleaseAll();
  const KeyValueList list(*fileText);
  for (int i = 0; i < kButtons; ++i)
    assign_[static_cast<size_t>(i)] = ReadInt(list, "Button" + std::to_string(i + 1), 0);
  speed_ = ReadInt(list, "Speed", 400);
  deadZone_ = ReadInt(list, "DeadZone", 10);
  pad_.SetDeadZone(deadZone_);
  return true;
}

void TJoyToMouse::Press(int a, bool down) {
  platform::InputEvent e;
  switch (a) {
    case -1:
    case -2:
    case -3:
      // -1, -2 and -3 become 0, 1 and 2, the values ButtonBit shifts by.
      input_.SetPadButton(static_cast<platform::MouseButton>(-a - 1), down);
      return;
    case -6:
    case -7:
      // A wheel step has no held state, so the release does nothing.
      if (down) {
        e.kind = platform::InputEvent::Kind::kWheel;
        e.wheel = a == -6 ? 1 : -1;
        input_.HandleEvent(e);
      }
      return;
    default:
      break;
  }
  if (a <= 0 || (a & 0xFF) == 0) return;  // nothing, or no key (the unassigned 1024)
  // For example 0x141 holds Ctrl and key 0x41.
  if (a & 0x100) input_.SetPadKey(vk::kControl, down);
  if (a & 0x200) input_.SetPadKey(vk::kMenu, down);
  if (a & 0x400) input_.SetPadKey(vk::kShift, down);
  input_.SetPadKey(a & 0xFF, down);
}

void TJoyToMouse::ReleaseAll() {
  for (int i = 0; i < kButtons; ++i)
    if (prevButtons_ & (1u << i)) Press(assign_[static_cast<size_t>(i)], false);
  prevButtons_ = 0;
  input_.ReleasePadKeys();
  remX_ = remY_ = 0;
}

void TJoyToMouse::Update(uint64_t now) {
  if (started_ && now - lastPoll_ < static_cast<uint64_t>(kPollMs)) return;
  // The first poll counts as 15 ms, and a long stall as one second at most, so the pointer does
  // not leap.
  const int64_t elapsed =
      started_ ? std::min<int64_t>(static_cast<int64_t>(now - lastPoll_), 1000) : kPollMs;
  started_ = true;
  lastPoll_ = now;
  // Confined to our window: while another program has the focus the pad does
  // nothing, and lets go of whatever it held.
  if (!input_.Active()) {
    if (prevButtons_) ReleaseAll();
    return;
  }
  platform::GamePadState s;
  if (!pad_.Poll(s)) {
    if (prevButtons_) ReleaseAll();
    return;
  }
  // Pixels per second at this deflection (rounded, halves away from zero),
  // times the time passed; the remainder is kept for the next poll.
  auto perSecond = [&](int axis) {
    // Half deflection, 16384, at speed 400 gives 200 pixels per second, or 3 pixels in 15 ms.
    const int64_t v = static_cast<int64_t>(axis) * speed_;
    return static_cast<int64_t>(v >= 0 ? (v + 16384) / 32768 : -((-v + 16384) / 32768));
  };
  // In thousandths of a pixel: 40 pixels per second over 15 ms is 600, no move; the next poll
  // makes 1200, one pixel, and keeps 200.
  const int64_t ax = perSecond(s.x) * elapsed + remX_;
  const int64_t ay = perSecond(s.y) * elapsed + remY_;
  const int dx = static_cast<int>(ax / 1000), dy = static_cast<int>(ay / 1000);
  // The remainder has the sign of the movement; a centred axis drops it.
  remX_ = s.x ? ax % 1000 : 0;
  remY_ = s.y ? ay % 1000 : 0;
  if (dx != 0 || dy != 0) input_.MovePointerBy(dx, dy);

  for (int i = 0; i < kButtons; ++i) {
    const bool now_ = (s.buttons >> i) & 1, before = (prevButtons_ >> i) & 1;
    if (now_ != before) Press(assign_[static_cast<size_t>(i)], now_);
  }
  prevButtons_ = s.buttons;
}

}  // namespace kel
