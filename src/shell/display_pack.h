// TDirectXPack: chooses and switches the display mode from the
// configuration (ScreenWidth, ScreenHeight, FullScreen) and keeps the ready
// flag that presenting waits for.
#pragma once
#include "platform/display.h"

namespace kel {

class ShellDialogs;

// The configuration values the display reads and writes.
struct DisplaySettings {
  int screenWidth = 800;
  int screenHeight = 600;
  int fullScreen = 0;
  int colorMode = 1;  // full screen keeps the desktop's depth; kept for the files
};

class TDirectXPack {
 public:
  static constexpr int kMaxWidth = 1024;
  static constexpr int kMaxHeight = 768;

  // dialogs shows "FullScreenError"; may be null (then nothing is shown).
  TDirectXPack(platform::Display& display, DisplaySettings& settings, ShellDialogs* dialogs)
      : display_(display), settings_(settings), dialogs_(dialogs) {}

  // A width or height of 0 or less, or above 1024 × 768, becomes 1024 or 768.
  static void LimitSize(int& width, int& height);

  // Applies the configured mode. Full screen that cannot be entered shows
  // "FullScreenError" and falls back to a window (FullScreen 0).
  bool ApplyDisplayMode();
  // Flips FullScreen and applies it.
  bool ToggleFullScreen();
  bool Ready() const { return ready_; }
  platform::Display& display() { return display_; }

 private:
  platform::Display& display_;
  DisplaySettings& settings_;
  ShellDialogs* dialogs_;
  bool ready_ = false;
};

}  // namespace kel
