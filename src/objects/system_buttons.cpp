// The system buttons: objects of kind 18 whose value text is an action word.
// Every tick in which time passes their looks follow what the player may do
// (locked while the action is locked or cannot start, checked while their
// run mode runs); a click on one carries out its action.
#include "graphics/button_lib.h"
#include "objects/kel_objects.h"
#include "objects/message_layer.h"
#include "script/interpreter.h"
#include "text/cp932.h"

namespace kel {

void TKelObjects::UpdateSystemButtons(TKelScript& script) {
  ObjectUseGuard guard(manager_);
  for (int i = 0; i < manager_.Count(); ++i) {
    TKelObjectDataCustom* o = manager_.At(i);
    TButtonLib* button = o ? ButtonOf(*o) : nullptr;
    if (!button || o->Kind != kKindSysButton || button->Record().value_text.empty()) continue;
    if (!button->Active()) break;
    bool locked = false, checked = false;
    if (!script.SystemButtonLook(text::LowerAscii(button->Record().value_text), locked, checked))
      continue;
    button->SetLocked(locked);
    button->SetChecked(checked);
  }
}

bool TKelObjects::SystemButtonClick(TKelScript& script, int32_t x, int32_t y) {
  ObjectUseGuard guard(manager_);
  TKelObjectDataCustom* hit =
      manager_.HitTestAll(script.InputMask, x, y, GroupBit(kGroupSysButton));
  if (!hit) return false;
  // The click look shows in this frame.
  manager_.UpdateAll(script.InputMask, 10, GroupBit(kGroupSysButton));
  TButtonLib* button = ButtonOf(*hit);
  if (!button) return true;
  const std::string action = text::LowerAscii(button->Record().value_text);
  switch (script.SystemButtonAction(action, button->Checked())) {
    case TKelScript::ButtonCheck::kUncheck:
      button->SetChecked(false);
      break;
    case TKelScript::ButtonCheck::kCheck:
      button->SetChecked(true);
      break;
    case TKelScript::ButtonCheck::kKeep:
      break;
  }
  return true;
}

bool TKelObjects::LayerValues(std::string_view name, int32_t& number, std::string& text) {
  TKelObjectDataCustom* o = manager_.Find(name);
  if (!o) return false;
  switch (o->Kind) {
    case kKindImage:
    case kKindMessage:
    case kKindButton:
    case kKindSysImage:
    case kKindSysButton:
      break;
    default:
      return false;
  }
  ObjectLayer* layer = static_cast<TKelLayerObject&>(*o).Layer.get();
  TImageLib* image = layer ? layer->Image() : nullptr;
  if (!image) return false;
  number = image->Record().value_number;
  text = image->Record().value_text;
  return true;
}

}  // namespace kel
