// TInput: the window's mouse events and the keyboard state as a per-tick
// snapshot of 272 inputs that the interpreter and the screens query.
//
// Input codes are 16 bits: the low 9 select an input (0-175 keyboard
// virtual keys, 256-258 the left, right and middle mouse buttons, 261 and 262
// the wheel turned up or down during the last tick); 0x1000 Ctrl, 0x2000 Alt
// and 0x4000 Shift name the modifiers that must be down with it, exactly.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input_source.h"

namespace kel {

inline constexpr int kInputCount = 272;
inline constexpr int kInputKeyCount = 176;
inline constexpr int kInputLeft = 256;
inline constexpr int kInputRight = 257;
inline constexpr int kInputMiddle = 258;
inline constexpr int kInputWheelUp = 261;
inline constexpr int kInputWheelDown = 262;
inline constexpr int kCodeCtrl = 0x1000;
inline constexpr int kCodeAlt = 0x2000;
inline constexpr int kCodeShift = 0x4000;

// Bits of Modifiers().
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4, kModLeft = 8, kModRight = 16,
                     kModMiddle = 32;

inline constexpr int kNoMousePosition = -100000;

class TInput {
 public:
  // display gives the window-to-game mapping, the active state and the
  // cursor; it may be null (then scale 1, always active, no cursor).
  TInput(platform::Clock& clock, platform::InputSource& source, platform::Display* display);

  // A window event (mouse move, buttons, wheel; others are ignored).
  void HandleEvent(const platform::InputEvent& e);
  // Takes the snapshot; once per tick.
  void Poll();
  // Clears everything and pauses input for 500 ms.
  void Reset();
  // Hide the cursor after ms without movement; 0 never hides (and shows it).
  void SetCursorHideTime(int ms);

  bool Pressed(int code) const;
  bool Released(int code) const;
  bool Clicked(int code) const;
  bool Held(int code) const;
  bool Repeating(int code) const;
  bool PressedOrRepeating(int code) const;

  int MouseX() const { return mouseX_; }
  int MouseY() const { return mouseY_; }
  int WheelDelta() const { return wheelDelta_; }
  int PressCount() const { return pressCount_; }
  int Modifiers() const { return modifiers_; }

  void SetKeyboardPolling(bool on) { keyboardPolling_ = on; }
  void SetButtonChecking(bool on) { buttonChecking_ = on; }
  void SetIgnoreButtons(bool on) { ignoreButtons_ = on; }
  void SetIgnoreMovement(bool on) { ignoreMovement_ = on; }

  // The game pad's side of the input path (TJoyToMouse): keys it holds down,
  // and the pointer it moves, in window coordinates.
  void SetPadKey(int vk, bool down);
  void SetPadButton(platform::MouseButton button, bool down);
  void ReleasePadKeys();
  void MovePointerBy(int dx, int dy);
  // The pointer's last window position.
  int WindowX() const { return windowX_; }
  int WindowY() const { return windowY_; }
  bool Active() const;

  // Constants of the snapshot.
  static constexpr int kRepeatDelayMs = 750;
  static constexpr int kClickTolerance = 16;
  static constexpr int kResetPauseMs = 500;
  static constexpr int kDefaultHideMs = 10000;

 private:
  bool ModifiersMatch(int code) const;
  bool Valid(int code) const { return (code & 0x1FF) < kInputCount; }
  bool Cur(int code) const { return cur_[static_cast<size_t>(code & 0x1FF)]; }
  bool Prev(int code) const { return prev_[static_cast<size_t>(code & 0x1FF)]; }
  void MoveTo(int windowX, int windowY);
  void ShowCursor(bool visible);

  platform::Clock& clock_;
  platform::InputSource& source_;
  platform::Display* display_;

  std::bitset<kInputCount> cur_, prev_;
  std::array<uint64_t, kInputCount> heldSince_{};
  uint64_t lastPoll_ = 0;  // the time of the last snapshot (before it, of the construction)
  int modifiers_ = 0;

  int mouseX_ = kNoMousePosition, mouseY_ = kNoMousePosition;
  int windowX_ = 0, windowY_ = 0;
  int pressX_ = 0, pressY_ = 0;
  int pressCount_ = 0;
  uint32_t latches_ = 0;  // buttons down, from the window's events
  uint32_t unseen_ = 0;   // buttons pressed since the last poll
  int wheelAccumulator_ = 0;
  int wheelDelta_ = 0;

  int64_t idleMs_ = 0;
  int hideAfterMs_ = kDefaultHideMs;
  bool cursorShown_ = true;
  bool cursorKnown_ = false;
  int64_t pauseMs_ = 0;

  std::bitset<256> padKeys_;
  uint32_t padButtons_ = 0;  // held by the pad: the system's mouse knows nothing of them
  bool keyboardPolling_ = true;
  bool buttonChecking_ = true;
  bool ignoreButtons_ = false;
  bool ignoreMovement_ = false;
};

}  // namespace kel
