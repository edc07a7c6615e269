// TJoyToMouse: a game pad acting as mouse and keyboard. The stick moves the
// pointer, each of 16 buttons may be a mouse button, a wheel step or a key
// (with Ctrl, Alt, Shift). What it makes goes into the engine's own input
// path (TInput), never into the desktop, and only while the game window has
// the focus; it runs on the main thread, polled from the main loop.
//
// Settings "GameData\System\config_pad.txt": "Button1".."Button16" (-1 left,
// -2 right, -3 middle button, -6 wheel up, -7 wheel down, 0 nothing, above 0
// a key: low byte the virtual key, bit 8 Ctrl, bit 9 Alt, bit 10 Shift),
// "Speed" (pixels per second at full deflection, 400) and "DeadZone"
// (percent of full deflection, 10).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/game_pad.h"
#include "shell/input.h"

namespace kel {

class TJoyToMouse {
 public:
  static constexpr int kButtons = 16;
  static constexpr int kPollMs = 15;
  static constexpr int kUnassigned = 1024;  // before any settings: no effect

  TJoyToMouse(platform::GamePad& pad, TInput& input);

  // Reads the settings file's content; false (and nothing changed) when
  // there is no file.
  bool LoadSettings(const std::optional<std::string_view>& fileText);
  // Polls the pad when 15 ms have passed since the last poll.
  void Update(uint64_t nowMs);
  // Lets go of everything the pad holds (focus lost, shutdown).
  void ReleaseAll();

  int assignment(int button) const { return assign_[static_cast<size_t>(button)]; }
  int speed() const { return speed_; }
  int deadZone() const { return deadZone_; }

 private:
  void Press(int assignment, bool down);

  platform::GamePad& pad_;
  TInput& input_;
  std::array<int, kButtons> assign_;
  int speed_ = 400;
  int deadZone_ = 10;
  uint16_t prevButtons_ = 0;
  uint64_t lastPoll_ = 0;
  bool started_ = false;
  // Fractions of a pixel carried over, so that a gently pushed stick still
  // moves the pointer slowly instead of not at all.
  int64_t remX_ = 0, remY_ = 0;
};

}  // namespace kel
