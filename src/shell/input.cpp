/*
 * Gathers what happens between two ticks and turns it into one snapshot per tick. Window events
 * and pad calls leave marks in latches_, unseen_, padButtons_, padKeys_ and wheelAccumulator_;
 * Poll moves the last snapshot to prev_ and builds cur_ from those marks and the system's keyboard
 * state. The queries compare the two snapshots, so Poll must run once per tick: a second call
 * would wipe out a press or release edge before it was asked for.
 */
#include "shell/input.h"

#include <algorithm>
#include <cmath>

#include "graphics/coords.h"
#include "shell/key_table.h"

namespace kel {

namespace {

using platform::InputEvent;

// Poll reads bit 0 as left, bit 1 as right and bit 2 as middle, so the enumerators must keep that
// order.
uint32_t ButtonBit(platform::MouseButton b) { return 1u << static_cast<int>(b); }

}  // namespace

TInput::TInput(platform::Clock& clock, platform::InputSource& source, platform::Display* display)
    : clock_(clock), source_(source), display_(display) {
  const uint64_t now = clock_.NowMs();
  heldSince_.fill(now);
  lastPoll_ = now;
}

// Without a display, the input source's focus decides.
bool TInput::Active() const { return display_ ? display_->Active() : source_.Focused(); }

void TInput::ShowCursor(bool visible) {
  // cursorKnown_ lets the first call through, whatever cursorShown_ starts as; after that the
  // display hears of changes only.
  if (cursorKnown_ && cursorShown_ == visible) return;
  cursorKnown_ = true;
  cursorShown_ = visible;
  if (display_) display_->SetCursorVisible(visible);
}

void TInput::MoveTo(int windowX, int windowY) {
  // An event that repeats the old position does not wake the cursor, except when no position is
  // known yet, as after Reset.
  if (windowX != windowX_ || windowY != windowY_ || mouseX_ == kNoMousePosition) {
    idleMs_ = 0;
    ShowCursor(true);
  }
  windowX_ = windowX;
  windowY_ = windowY;
  platform::ViewMapping m;
  if (display_) m = display_->Mapping();
  // Written as a negation so that NaN also falls back to 1; the scale is a divisor below.
  if (!(m.scale > 0.0)) m.scale = 1.0;
  // The offset is in game pixels, so it is added after the division: at scale 2 and offset -50,
  // window x 300 gives 150 - 50 = 100, and x 100 is the picture's left edge.
  double gx = windowX / m.scale + m.offsetX;
  double gy = windowY / m.scale + m.offsetY;
  // The pointer is limited to the picture: a pointer on the black bars, or on
  // the last window column of a scaled picture, reads as its nearest edge.
  const double maxX = m.gameWidth > 0 ? m.gameWidth - 1 : 1e9;
  const double maxY = m.gameHeight > 0 ? m.gameHeight - 1 : 1e9;
  // Rounded to nearest, halves to even.
  mouseX_ = RoundSat(std::clamp(gx, 0.0, maxX));
  mouseY_ = RoundSat(std::clamp(gy, 0.0, maxY));
}

void TInput::HandleEvent(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::kMouseMove:
      if (!ignoreMovement_ && Active()) MoveTo(e.x, e.y);
      break;
    case K::kButtonDown:
      if (ignoreButtons_ || !Active()) break;
      // The press brings its own position, so a click counts there even if no move event came
      // first.
      if (!ignoreMovement_) MoveTo(e.x, e.y);
      latches_ |= ButtonBit(e.button);
      unseen_ |= ButtonBit(e.button);
      break;
    case K::kButtonUp:
      // Any release ends all three buttons, as the window reports it.
      if (ignoreButtons_ || !Active()) break;
      // unseen_ stays set, so a tap that began and ended between two polls still reads as down for
      // one tick.
      latches_ = 0;
      break;
    case K::kWheel:
      if (ignoreButtons_ || !Active()) break;
      // Steps in opposite directions cancel: +1 and -1 before one poll set neither wheel input.
      wheelAccumulator_ += e.wheel;
      break;
    default:
      break;
  }
}

void TInput::MovePointerBy(int dx, int dy) {
  if (ignoreMovement_ || !Active()) return;
  int x = windowX_ + dx, y = windowY_ + dy;
  if (display_) {
    // Keep the pad's pointer on the window: its picture's edges in window
    // coordinates.
    const platform::ViewMapping m = display_->Mapping();
    if (m.gameWidth > 0 && m.scale > 0) {
      // The inverse of MoveTo's mapping: with offset -50, scale 2 and width 800, left is 100 and
      // right is 850 * 2 - 1 = 1699.
      const int left = static_cast<int>(std::ceil(-m.offsetX * m.scale));
      const int top = static_cast<int>(std::ceil(-m.offsetY * m.scale));
      const int right = static_cast<int>((m.gameWidth - m.offsetX) * m.scale) - 1;
      const int bottom = static_cast<int>((m.gameHeight - m.offsetY) * m.scale) - 1;
      // std::clamp needs ordered bounds; a picture narrower than one window pixel would otherwise
      // put right below left.
      x = std::clamp(x, left, std::max(left, right));
      y = std::clamp(y, top, std::max(top, bottom));
    }
  }
  MoveTo(x, y);
  if (display_) display_->MovePointer(x, y);
}

void TInput::SetPadKey(int code, bool down) {
  if (code > 0 && code < 256) padKeys_.set(static_cast<size_t>(code), down);
}

void TInput::SetPadButton(platform::MouseButton button, bool down) {
  const uint32_t bit = ButtonBit(button);
  // A release passes even without focus or with buttons ignored, so that no pad button stays down.
  if (!down) {
    padButtons_ &= ~bit;
    return;
  }
  if (ignoreButtons_ || !Active()) return;
  padButtons_ |= bit;
  unseen_ |= bit;
}

void TInput::ReleasePadKeys() {
  padKeys_.reset();
  padButtons_ = 0;
}

void TInput::SetCursorHideTime(int ms) {
  hideAfterMs_ = std::max(0, ms);
  if (hideAfterMs_ == 0) ShowCursor(true);
}

void TInput::Reset() {
  // prev_ is emptied too, so the reset itself reports no releases. A mouse button held through it
  // needs a new press, its latch being gone.
  const uint64_t now = clock_.NowMs();
  cur_.reset();
  prev_.reset();
  heldSince_.fill(now);
  mouseX_ = mouseY_ = kNoMousePosition;
  pressCount_ = 0;
  modifiers_ = 0;
  latches_ = unseen_ = padButtons_ = 0;
  wheelAccumulator_ = wheelDelta_ = 0;
  pauseMs_ = kResetPauseMs;
}

void TInput::Poll() {
  const uint64_t now = clock_.NowMs();
  // A clock that has not advanced counts as 0; the unsigned difference would wrap.
  const int64_t elapsed = now > lastPoll_ ? static_cast<int64_t>(now - lastPoll_) : 0;
  lastPoll_ = now;
  prev_ = cur_;
  cur_.reset();
  wheelDelta_ = 0;

  // The cursor hides after a while without movement.
  if (hideAfterMs_ > 0) {
    idleMs_ += elapsed;
    ShowCursor(idleMs_ < hideAfterMs_ || !Active());
  }

  // After a reset nothing is seen for a while; what happens meanwhile is
  // dropped rather than reported late.
  if (pauseMs_ > 0) {
    pauseMs_ -= elapsed;
    // The poll that uses up the pause goes on normally: with 16 ms ticks the 31st leaves 4 ms and
    // returns, the 32nd reads input again.
    if (pauseMs_ > 0) {
      unseen_ = 0;
      wheelAccumulator_ = 0;
      modifiers_ = 0;
      return;
    }
  }

  // A release outside the window is not missed: the system's view of the
  // buttons ends a latch. A press that no poll has seen yet survives this
  // once, so a tap whose press and release both came since the last tick
  // still counts as a click.
  if (buttonChecking_ && !ignoreButtons_) latches_ &= source_.MouseButtonsDown();
  if (!Active()) padButtons_ = 0;
  // latches_ and padButtons_ last while held, unseen_ for this one snapshot.
  const uint32_t buttons = latches_ | unseen_ | padButtons_;
  unseen_ = 0;
  cur_[kInputLeft] = buttons & 1;
  cur_[kInputRight] = (buttons & 2) != 0;
  cur_[kInputMiddle] = (buttons & 4) != 0;
  cur_[kInputWheelUp] = wheelAccumulator_ > 0;
  cur_[kInputWheelDown] = wheelAccumulator_ < 0;
  wheelDelta_ = wheelAccumulator_;
  wheelAccumulator_ = 0;

  // Read even with keyboard polling off, because the modifiers below need it.
  std::bitset<platform::kScancodeCount> keys;
  source_.KeyboardState(keys);
  const bool active = Active();
  if (!active) padKeys_.reset();
  auto setKey = [&](int code) {
    // The upper bound keeps a keyboard code from landing on the mouse and wheel inputs at 256 and
    // above.
    if (code > 0 && code < kInputKeyCount) cur_[static_cast<size_t>(code)] = true;
  };
  if (keyboardPolling_ && active && !ignoreButtons_) {
    for (size_t sc = 0; sc < keys.size(); ++sc) {
      if (!keys[sc]) continue;
      setKey(VirtualKeyOfScancode(static_cast<int>(sc)));
      setKey(GenericVirtualKeyOfScancode(static_cast<int>(sc)));
    }
    for (int code = 1; code < kInputKeyCount; ++code)
      if (padKeys_[static_cast<size_t>(code)]) setKey(code);
  }

  // The time stands still only while an input is down in both snapshots, so it marks the poll that
  // first saw the press.
  for (int i = 0; i < kInputCount; ++i)
    if (!(prev_[static_cast<size_t>(i)] && cur_[static_cast<size_t>(i)]))
      heldSince_[static_cast<size_t>(i)] = now;

  // Modifiers as they are held, whatever the keyboard switch says.
  auto keyDown = [&](int left, int right) {
    return keys[static_cast<size_t>(left)] || keys[static_cast<size_t>(right)];
  };
  modifiers_ = 0;
  if (keyDown(platform::kScanLShift, platform::kScanRShift) || (active && padKeys_[vk::kShift]))
    modifiers_ |= kModShift;
  if (keyDown(platform::kScanLAlt, platform::kScanRAlt) || (active && padKeys_[vk::kMenu]))
    modifiers_ |= kModAlt;
  if (keyDown(platform::kScanLCtrl, platform::kScanRCtrl) || (active && padKeys_[vk::kControl]))
    modifiers_ |= kModCtrl;
  if (cur_[kInputLeft]) modifiers_ |= kModLeft;
  if (cur_[kInputRight]) modifiers_ |= kModRight;
  if (cur_[kInputMiddle]) modifiers_ |= kModMiddle;

  bool pressed = false;
  for (int b = kInputLeft; b <= kInputMiddle; ++b)
    if (cur_[static_cast<size_t>(b)] && !prev_[static_cast<size_t>(b)]) pressed = true;
  if (pressed) {
    // Clicked measures from here. Two buttons going down in the same tick count as one press.
    pressX_ = mouseX_;
    pressY_ = mouseY_;
    ++pressCount_;
  }
}

bool TInput::ModifiersMatch(int code) const {
  const int key = code & 0x1FF;
  // Shift, Ctrl and Alt asked for by themselves skip the test: holding Shift sets kCodeShift in
  // held, so a bare 16 could not match.
  if (code >= 0 && code < 0x1000 && ((key >= 16 && key <= 18) || (key >= 160 && key <= 165)))
    return true;
  const int held = ((modifiers_ & kModCtrl) ? kCodeCtrl : 0) |
                   ((modifiers_ & kModAlt) ? kCodeAlt : 0) |
                   ((modifiers_ & kModShift) ? kCodeShift : 0);
  // An exact match: 0x1041 fails while Ctrl and Shift are both held, as 0x1000 is not 0x5000.
  return (code & 0xF000) == held;
}

bool TInput::Pressed(int code) const {
  return Valid(code) && ModifiersMatch(code) && !Prev(code) && Cur(code);
}

// The modifiers are those of the releasing tick: letting go of Ctrl before the key makes a Ctrl
// code miss its release.
bool TInput::Released(int code) const {
  return Valid(code) && ModifiersMatch(code) && Prev(code) && !Cur(code);
}

bool TInput::Clicked(int code) const {
  if (!Released(code)) return false;
  const int key = code & 0x1FF;
  // Keys and wheel need no more than the release; a mouse button must also be less than 16 pixels
  // from the press on both axes, so 15 passes and 16 does not.
  if (key < kInputLeft || key > kInputMiddle) return true;
  return std::abs(mouseX_ - pressX_) < kClickTolerance &&
         std::abs(mouseY_ - pressY_) < kClickTolerance;
}

bool TInput::Held(int code) const { return Valid(code) && ModifiersMatch(code) && Cur(code); }

// Stays true on each tick once the delay is over: a key first seen at 1000 ms repeats from 1750 ms
// on.
bool TInput::Repeating(int code) const {
  return Held(code) && lastPoll_ - heldSince_[static_cast<size_t>(code & 0x1FF)] >= kRepeatDelayMs;
}

bool TInput::PressedOrRepeating(int code) const { return Pressed(code) || Repeating(code); }

}  // namespace kel
