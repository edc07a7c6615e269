/*
 * Keeps a button's checked and locked flags and turns them, together with pointer events, into
 * named motions. Locked outranks checked, and checked outranks the click and hover looks. HitTest
 * raises OnButtonClick but leaves both flags alone, so a toggle needs a SetChecked call, for
 * instance from the handler.
 */
#include "graphics/button_lib.h"

#include "storage/record_io.h"
#include "text/cp932.h"

namespace kel {

namespace {
// The hover look "*OnMouse" is the image layer's (TImageLib::MouseMove).
constexpr std::string_view kOffMouse = "*OffMouse";
// MouseMove compares with lower-case literals of the three On names, so a renamed motion must
// change there too.
constexpr std::string_view kOnClick = "*OnClick", kOffClick = "*OffClick";
constexpr std::string_view kOnCheck = "*OnCheck", kOffCheck = "*OffCheck";
constexpr std::string_view kOnLock = "*OnLock", kOffLock = "*OffLock";
}  // namespace

TButtonLib::TButtonLib(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages)
    : TMessageLib(renderer, host, messages) {
  // The caption is laid out at once (waits ignored), showing text does not
  // show the button, and no character takes time.
  Text().SetInstant(true);
  Text().SetEnableOnText(false);
  Text().SetDefaultDelay(-1);
}

void TButtonLib::Reset() {
  TMessageLib::Reset();
  checked_ = locked_ = false;
}

// Without an "*OffLock" motion, for example, unlocking shows "*OffMouse"; the fallback itself is
// not looked up first.
void TButtonLib::SwitchTo(std::string_view name, std::string_view fallback) {
  SetMotionByName(Animation().FindMotion(name) >= 0 ? name : fallback, false);
}

void TButtonLib::MouseMove(int32_t bits, int32_t x, int32_t y) {
  StorePointer(x, y);
  if (!Active() || !TakesInput(bits)) return;
  if (locked_) {
    SetMotionByName(kOnLock, false);
    return;
  }
  if (checked_) {
    SetMotionByName(kOnCheck, false);
    return;
  }
  // Leaving a locked, checked or clicked look, then the hover looks.
  const std::string current = text::LowerAscii(MotionName(CurrentMotion()));
  if (current == "*onlock")
    SwitchTo(kOffLock, kOffMouse);
  else if (current == "*oncheck")
    SwitchTo(kOffCheck, kOffMouse);
  else if (current == "*onclick")
    SwitchTo(kOffClick, kOffMouse);
  TImageLib::MouseMove(bits, x, y);
}

bool TButtonLib::HitTest(int32_t bits, int32_t& x, int32_t& y) {
  StorePointer(x, y);
  if (!Active() || !TakesInput(bits) || locked_ || !PointInside(x, y)) return false;
  x = y = kTakenPoint;
  if (!checked_) SetMotionByName(kOnClick, true);
  // Raised after the motion is set, so a handler that changes a flag decides the final look.
  if (OnButtonClick) OnButtonClick(*this);
  return true;
}

void TButtonLib::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  if (locked_)
    SetMotionByName(kOnLock, false);
  else if (checked_)
    SetMotionByName(kOnCheck, false);
  else
    SwitchTo(kOffLock, kOffMouse);
}

void TButtonLib::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // While locked, only the flag changes, with no motion and no event; unlocking later shows the
  // checked look but does not raise OnCheck.
  if (locked_) return;
  if (checked_) {
    SetMotionByName(kOnCheck, false);
    if (OnCheck) OnCheck(*this);
  } else {
    SwitchTo(kOffCheck, kOffMouse);
    if (OnUncheck) OnUncheck(*this);
  }
}

void TButtonLib::SaveState(RecordWriter& out) {
  TMessageLib::SaveState(out);
  uint8_t checked = checked_, locked = locked_;
  out.Field(checked);
  out.Field(locked);
}

bool TButtonLib::LoadState(RecordReader& in) {
  if (!TMessageLib::LoadState(in)) return false;
  uint8_t checked = 0, locked = 0;
  in.Field(checked);
  in.Field(locked);
  // The flags change only once both bytes are read, though the base record has been loaded by
  // then.
  if (!in.Ok()) return false;
  checked_ = checked != 0;
  locked_ = locked != 0;
  return true;
}

}  // namespace kel
