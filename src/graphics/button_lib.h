// TButtonLib: a message window that is a clickable button. Its frame
// animation switches between named motions for the pointer over it
// ("*OnMouse", "*OffMouse"), a click ("*OnClick", "*OffClick"), the checked
// look ("*OnCheck", "*OffCheck") and the locked look ("*OnLock",
// "*OffLock"); its caption is laid out at once with the message tags; a
// locked button takes no click. A choice's result is the layer's value
// number and value text.
#pragma once
#include <cstdint>

#include "graphics/message_lib.h"

namespace kel {

class TButtonLib : public TMessageLib {
 public:
  TButtonLib(TARGB8888CellDraw& renderer, PictureHost& host, MessageHost& messages);

  void Reset() override;
  // Hover tracking with the locked, checked and clicked looks.
  void MouseMove(int32_t bits, int32_t x, int32_t y) override;
  // Taken when the button is active, meets the bits, is not locked and the
  // point lies on it: the point is then moved to (65536, 65536), so that no
  // object after it sees the pointer, an unchecked button shows "*OnClick",
  // and OnButtonClick is raised.
  bool HitTest(int32_t bits, int32_t& x, int32_t& y) override;

  void SetChecked(bool checked);
  void SetLocked(bool locked);
  bool Checked() const { return checked_; }
  bool Locked() const { return locked_; }

  Event OnCheck, OnUncheck, OnButtonClick;

  // The message window's record, then the check and lock bytes.
  void SaveState(RecordWriter& out) override;
  bool LoadState(RecordReader& in) override;

  // Where a clicked point goes.
  static constexpr int32_t kTakenPoint = 65536;

 private:
  // The first of the motions the animation has (or the last when none).
  void SwitchTo(std::string_view name, std::string_view fallback);

  bool checked_ = false;
  bool locked_ = false;
};

}  // namespace kel
